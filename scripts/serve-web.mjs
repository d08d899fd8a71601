// A small static server for the web game's folder, on 127.0.0.1 unless told another address. It serves files under the
// folder and nothing outside it, with the types browsers want (WebAssembly as application/wasm, so
// it compiles while it downloads). A file with a compressed copy beside it (FILE.br, FILE.gz, as
// the web build writes them) goes out as that copy to a browser that takes its coding, brotli
// first, and as it is to one that takes neither. Every answer says it varies with Accept-Encoding,
// is to be checked again before it is used from a cache (Cache-Control: no-cache), and carries an
// ETag, so that checking a file that has not changed costs a 304 without a body.
//
//   node scripts/serve-web.mjs FOLDER [PORT] [--host ADDRESS]   (PORT 0 or none: any free port)
//
// --host 0.0.0.0 listens on every network the machine is on, so that a phone on the same network
// can open the game at one of the addresses it prints (over plain HTTP from another machine a
// browser plays it without offline play and as a single tab: both need HTTPS or localhost).
// The browser test imports serveFolder() to serve the built site on a port of its own.

import { createReadStream, promises as fs } from "node:fs";
import { createServer } from "node:http";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".css": "text/css; charset=utf-8",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".ttf": "font/ttf",
  ".txt": "text/plain; charset=utf-8",
};

// The compressed copies a file may have, best first.
const codings = [
  { name: "br", ending: ".br" },
  { name: "gzip", ending: ".gz" },
];

// Whether an Accept-Encoding header takes `coding` (by name, or by "*" when the coding is not named
// at all); a q of 0 refuses.
function Takes(header, coding) {
  let star = false;
  for (const part of String(header ?? "").split(",")) {
    const [name, ...parameters] = part.trim().toLowerCase().split(";");
    if (!name) continue;
    const q = parameters.map((p) => p.trim()).find((p) => p.startsWith("q="));
    const takes = q === undefined || Number(q.slice(2)) > 0;
    if (name === coding) return takes;
    if (name === "*") star = takes;
  }
  return star;
}

async function FileStat(file) {
  try {
    const stat = await fs.stat(file);
    return stat.isFile() ? stat : null;
  } catch {
    return null;
  }
}

// Serves `folder` on `host` (127.0.0.1 by default); resolves to {server, url} once it listens.
// `types` overrides the type sent for a file's ending (a host that names WebAssembly otherwise).
export function serveFolder(folder, port = 0, { host = "127.0.0.1", types: overrides = {} } = {}) {
  const root = path.resolve(folder);
  const typeOf = { ...types, ...overrides };
  const server = createServer(async (request, response) => {
    const fail = (status, text) => {
      response.writeHead(status, { "Content-Type": "text/plain; charset=utf-8" });
      response.end(text + "\n");
    };
    if (request.method !== "GET" && request.method !== "HEAD") return fail(405, "only GET and HEAD");
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    } catch {
      return fail(400, "a bad address");
    }
    if (name.endsWith("/")) name += "index.html";
    const file = path.resolve(root, "." + name);
    if (file !== root && !file.startsWith(root + path.sep)) return fail(403, "outside the site");
    const stat = await FileStat(file);
    if (!stat) return fail(404, "no such file");
    const type = typeOf[path.extname(file).toLowerCase()] ?? "application/octet-stream";
    // The best copy the browser takes; the file as it is when it takes none.
    let sent = { file, stat, coding: null };
    for (const coding of codings) {
      if (!Takes(request.headers["accept-encoding"], coding.name)) continue;
      const copy = await FileStat(file + coding.ending);
      if (!copy) continue;
      sent = { file: file + coding.ending, stat: copy, coding: coding.name };
      break;
    }
    const tag = `"${sent.stat.size.toString(36)}-${Math.floor(sent.stat.mtimeMs).toString(36)}${sent.coding ? "-" + sent.coding : ""}"`;
    const headers = {
      "Content-Type": type,
      "Cache-Control": "no-cache",
      "X-Content-Type-Options": "nosniff",
      "Vary": "Accept-Encoding",
      "ETag": tag,
    };
    if (sent.coding) headers["Content-Encoding"] = sent.coding;
    const known = String(request.headers["if-none-match"] ?? "").split(",").map((t) => t.trim().replace(/^W\//, ""));
    if (known.includes(tag) || known.includes("*")) {
      response.writeHead(304, headers);
      return response.end();
    }
    headers["Content-Length"] = sent.stat.size;
    response.writeHead(200, headers);
    if (request.method === "HEAD") return response.end();
    const stream = createReadStream(sent.file);
    stream.on("error", () => response.destroy());
    stream.pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => {
      const shown = host === "0.0.0.0" || host === "::" ? "127.0.0.1" : host.includes(":") ? `[${host}]` : host;
      resolve({ server, url: `http://${shown}:${server.address().port}/` });
    });
  });
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? "").href) {
  const args = process.argv.slice(2);
  let host = "127.0.0.1";
  const at = args.indexOf("--host");
  if (at >= 0) [, host] = args.splice(at, 2);
  const [folder, portText = "0", ...rest] = args;
  const port = Number(portText);
  if (!folder || !host || rest.length || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error("usage: node scripts/serve-web.mjs FOLDER [PORT] [--host ADDRESS]");
    process.exit(2);
  }
  try {
    await fs.access(path.join(folder, "index.html"));
  } catch {
    console.error(`${folder} has no index.html: build the web preset first (cmake --build --preset web)`);
    process.exit(1);
  }
  const { server, url } = await serveFolder(folder, port, { host }).catch((error) => {
    console.error(`cannot serve on ${host}:${port}: ${error.message}`);
    process.exit(1);
  });
  console.log(`The web game is served at ${url} (Ctrl+C stops it)`);
  if (host === "0.0.0.0" || host === "::") {
    const others = Object.values(os.networkInterfaces()).flat()
      .filter((a) => a && !a.internal && (a.family === "IPv4" || a.family === 4))
      .map((a) => `http://${a.address}:${server.address().port}/`);
    if (others.length) console.log(`  and on this machine's networks at ${others.join(", ")}`);
  }
}
