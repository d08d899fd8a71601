// The bodies of the single-file libraries the renderer uses: TrueType glyphs and PNG writing.
// Compiled on their own, with warnings relaxed for this file only.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
