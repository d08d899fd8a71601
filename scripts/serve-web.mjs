// A small static server for the web game's folder, on 127.0.0.1 only. It serves files under the
// folder and nothing outside it, with the types browsers want (WebAssembly as application/wasm, so
// it compiles while it downloads), gzip-compressed when the browser takes it, and never cached, so
// a rebuilt game is the one that loads.
//
//   node scripts/serve-web.mjs FOLDER [PORT]     (PORT 0 or none: any free port)
//
// The browser test imports serveFolder() to serve the built site on a port of its own.

import { createReadStream, promises as fs } from "node:fs";
import { createServer } from "node:http";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { createGzip } from "node:zlib";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".json": "application/json",
  ".css": "text/css; charset=utf-8",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".ttf": "font/ttf",
  ".txt": "text/plain; charset=utf-8",
};

// Serves `folder` on 127.0.0.1; resolves to {server, url} once it listens.
export function serveFolder(folder, port = 0) {
  const root = path.resolve(folder);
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
    let stat;
    try {
      stat = await fs.stat(file);
    } catch {
      return fail(404, "no such file");
    }
    if (!stat.isFile()) return fail(404, "no such file");
    const type = types[path.extname(file).toLowerCase()] ?? "application/octet-stream";
    const gzip = /\bgzip\b/.test(request.headers["accept-encoding"] ?? "") && stat.size > 1024;
    const headers = { "Content-Type": type, "Cache-Control": "no-cache", "X-Content-Type-Options": "nosniff" };
    if (gzip) headers["Content-Encoding"] = "gzip";
    else headers["Content-Length"] = stat.size;
    headers["Vary"] = "Accept-Encoding";
    response.writeHead(200, headers);
    if (request.method === "HEAD") return response.end();
    const stream = createReadStream(file);
    stream.on("error", () => response.destroy());
    (gzip ? stream.pipe(createGzip()) : stream).pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => {
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? "").href) {
  const [folder, portText = "0"] = process.argv.slice(2);
  const port = Number(portText);
  if (!folder || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error("usage: node scripts/serve-web.mjs FOLDER [PORT]");
    process.exit(2);
  }
  try {
    await fs.access(path.join(folder, "index.html"));
  } catch {
    console.error(`${folder} has no index.html: build the web preset first (cmake --build --preset web)`);
    process.exit(1);
  }
  const { url } = await serveFolder(folder, port).catch((error) => {
    console.error(`cannot serve on 127.0.0.1:${port}: ${error.message}`);
    process.exit(1);
  });
  console.log(`The web game is served at ${url} (Ctrl+C stops it)`);
}
