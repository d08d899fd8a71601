// Writes the page with its texts in every language: the translations of the page's own texts
// (those its script marks with t("...")), each language's from its catalogue as msgfmt compiles it
// (a .mo file), go into the page's `translations`, so that the page speaks the player's language
// before the game has loaded, and loads nothing for it.
//
//   node page-texts.mjs PAGE OUTPUT CODE=CATALOG.mo ...
import { readFileSync, writeFileSync } from "node:fs";

const [page, output, ...catalogs] = process.argv.slice(2);
if (!page || !output) {
  console.error("usage: node page-texts.mjs PAGE OUTPUT CODE=CATALOG.mo ...");
  process.exit(2);
}

// The pairs of a GNU gettext machine object: a magic number that tells the byte order, then the
// count of strings and the offsets of the tables of originals and translations.
function readCatalog(path) {
  const bytes = readFileSync(path);
  const magic = bytes.readUInt32LE(0);
  const little = magic === 0x950412de;
  if (!little && magic !== 0xde120495) throw new Error(`${path} is not a .mo file`);
  const word = (at) => (little ? bytes.readUInt32LE(at) : bytes.readUInt32BE(at));
  const count = word(8);
  const string = (table, i) => {
    const length = word(table + i * 8);
    const offset = word(table + i * 8 + 4);
    return bytes.toString("utf8", offset, offset + length);
  };
  const pairs = {};
  for (let i = 0; i < count; i++) {
    const english = string(word(12), i);
    if (english) pairs[english] = string(word(16), i);
  }
  return pairs;
}

const html = readFileSync(page, "utf8");
const marker = "var translations = {};";
if (!html.includes(marker)) {
  console.error(`${page} has no "${marker}" for the translations`);
  process.exit(1);
}
const translations = {};
for (const catalog of catalogs) {
  const [code, path] = catalog.split("=");
  translations[code] = readCatalog(path);
}
// Inside a script element: no "<" that could close it.
const json = JSON.stringify(translations).replace(/</g, "\\u003c");
writeFileSync(output, html.replace(marker, `var translations = ${json};`));
