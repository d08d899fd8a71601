// Packs the built web game's folder for serving, as the last step of the web build:
//  - writes the offline worker, sw.js, from its template with the build's version (a hash of every
//    file of the site and of the template) and the list of files with their hashes;
//  - writes a gzip and a brotli copy beside every file that compresses (FILE.gz, FILE.br), which
//    scripts/serve-web.mjs serves to browsers that take them, and removes copies left over.
//
//   node apps/web/pack-site.mjs SITE_FOLDER WORKER_TEMPLATE
//
// The browser test imports PackSite() to pack a changed copy of the site as a new build, and
// WireSizes() to tell what the site weighs on the wire.

import { createHash } from "node:crypto";
import { promises as fs } from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";

const kWorker = "sw.js";
const kCopies = [".gz", ".br"];
// What compresses: text and WebAssembly; pictures are compressed already.
const kCompressible = new Set([".html", ".js", ".mjs", ".wasm", ".webmanifest", ".json", ".css", ".svg", ".txt"]);

const Sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");
const IsCopy = (name) => kCopies.some((ending) => name.endsWith(ending));

// The site's own files, by name: everything in the folder but the worker and the compressed copies.
async function SiteFiles(site) {
  const names = [];
  for (const entry of await fs.readdir(site, { withFileTypes: true }))
    if (entry.isFile() && entry.name !== kWorker && !IsCopy(entry.name)) names.push(entry.name);
  return names.sort();
}

function Compressed(name, bytes) {
  const text = path.extname(name) !== ".wasm";
  return {
    ".gz": gzipSync(bytes, { level: 9 }),
    ".br": brotliCompressSync(bytes, {
      params: {
        [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
        [constants.BROTLI_PARAM_MODE]: text ? constants.BROTLI_MODE_TEXT : constants.BROTLI_MODE_GENERIC,
        [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      },
    }),
  };
}

// Packs `site`; returns the build's version and the files the worker keeps.
export async function PackSite(site, template) {
  const templateText = await fs.readFile(template, "utf8");
  for (const token of ['"@VERSION@"', '["@FILES@"]'])
    if (!templateText.includes(token)) throw new Error(`${template} has no ${token} to fill in`);

  const files = [];
  for (const name of await SiteFiles(site)) files.push({ name, sha256: Sha256(await fs.readFile(path.join(site, name))) });
  if (!files.some((f) => f.name === "index.html")) throw new Error(`${site} has no index.html`);
  const version = Sha256(templateText + files.map((f) => `${f.name}\0${f.sha256}\n`).join("")).slice(0, 16);
  const worker = templateText.replace('"@VERSION@"', JSON.stringify(version)).replace('["@FILES@"]', JSON.stringify(files));
  await fs.writeFile(path.join(site, kWorker), worker);

  const served = new Set([kWorker, ...files.map((f) => f.name)]);
  for (const name of served) {
    const file = path.join(site, name);
    const compressible = kCompressible.has(path.extname(name).toLowerCase());
    const bytes = compressible ? await fs.readFile(file) : null;
    const copies = compressible ? Compressed(name, bytes) : {};
    for (const ending of kCopies) {
      // A copy is only worth serving when it is smaller.
      if (copies[ending] && copies[ending].length < bytes.length) await fs.writeFile(file + ending, copies[ending]);
      else await fs.rm(file + ending, { force: true });
    }
  }
  // Copies of files that are gone.
  for (const name of await fs.readdir(site))
    if (IsCopy(name) && !served.has(name.slice(0, -3))) await fs.rm(path.join(site, name), { force: true });
  return { version, files };
}

// Every file the site serves with its size as it is, gzip-compressed and brotli-compressed (the
// size as it is where there is no smaller copy).
export async function WireSizes(site) {
  const sizes = [];
  for (const entry of await fs.readdir(site, { withFileTypes: true })) {
    if (!entry.isFile() || IsCopy(entry.name)) continue;
    const file = path.join(site, entry.name);
    const size = async (name) => fs.stat(name).then((s) => s.size, () => undefined);
    const bytes = await size(file);
    sizes.push({ name: entry.name, bytes, gzip: (await size(file + ".gz")) ?? bytes, brotli: (await size(file + ".br")) ?? bytes });
  }
  return sizes.sort((a, b) => a.name.localeCompare(b.name));
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? "").href) {
  const [site, template] = process.argv.slice(2);
  if (!site || !template) {
    console.error("usage: node apps/web/pack-site.mjs SITE_FOLDER WORKER_TEMPLATE");
    process.exit(2);
  }
  try {
    const { version, files } = await PackSite(site, template);
    const sizes = await WireSizes(site);
    const total = (key) => sizes.reduce((sum, s) => sum + s[key], 0);
    console.log(`site packed: build ${version}, ${files.length} files for the offline worker, ` +
                `${total("gzip")} bytes with gzip, ${total("brotli")} with brotli`);
  } catch (error) {
    console.error(`pack-site: ${error.message}`);
    process.exit(1);
  }
}
