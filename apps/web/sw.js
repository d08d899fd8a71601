// The web game's offline copy. The build writes the version (a hash of the site's files) and the
// list of files with their hashes into the copy of this worker that it puts in the site
// (apps/web/pack-site.mjs).
//
// Installing keeps every file of the site in a cache named after the version, fetched anew from
// the server and checked against its hash. The page's files are then served from that cache first:
// they are made to go together (the script and its WebAssembly above all), and a cache holds one
// build whole, so the game starts the same with or without a network, and never with the files of
// two builds. A new build comes with a new worker, which takes over as soon as it has cached the
// new files and deletes the caches of older builds; the page the player has open plays on, and the
// next load is the new build.

const version = "@VERSION@";
const files = ["@FILES@"];

const scope = new URL(self.registration.scope);
// Named after the site's address too, so that two sites on one origin keep their own caches.
const prefix = `greengrocer ${scope.pathname} `;
const cacheName = prefix + version;

const Hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");

async function Keep(cache, file) {
  const url = new URL(file.name, scope);
  // Past the browser's own cache, which may hold a file of an older build.
  const response = await fetch(new Request(url, { cache: "no-cache" }));
  if (!response.ok) throw new Error(`${file.name}: ${response.status}`);
  const hash = Hex(await crypto.subtle.digest("SHA-256", await response.clone().arrayBuffer()));
  // A file of another build (the site changing on the server under us) is not kept as this one's.
  if (hash !== file.sha256) throw new Error(`${file.name} is not of build ${version}`);
  await cache.put(url, response);
}

self.addEventListener("install", (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(cacheName);
      try {
        await Promise.all(files.map((file) => Keep(cache, file)));
      } catch (error) {
        await caches.delete(cacheName);  // no half a build; the next load tries again
        throw error;
      }
      await self.skipWaiting();
    })(),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys())
        if (name.startsWith(prefix) && name !== cacheName) await caches.delete(name);
      await self.clients.claim();
    })(),
  );
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  // The page itself, whatever its query (?seed=, ?automation), is index.html.
  const page =
    request.mode === "navigate" && (url.pathname === scope.pathname || url.pathname === scope.pathname + "index.html");
  event.respondWith(
    (async () => {
      const cache = await caches.open(cacheName);
      const kept = await cache.match(page ? new URL("index.html", scope).href : request, {
        ignoreSearch: page,
        ignoreVary: true,
      });
      return kept ?? fetch(request);
    })(),
  );
});
