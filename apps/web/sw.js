// The web game's offline copy. The build writes the version (a hash of the site's files) and the
// list of files with their hashes into the copy of this worker that it puts in the site
// (apps/web/pack-site.mjs).
//
// Installing keeps every file of the site in a cache named after the version, fetched anew from
// the server and checked against its hash. The page's files are then served from that cache first:
// they are made to go together (the script and its WebAssembly above all), and a cache holds one
// build whole, so the game starts the same with or without a network, and never with the files of
// two builds.
//
// The page asks for a newer worker at every load and whenever it comes back to the foreground. A
// new build's worker takes over as soon as it has cached the new files, and the next load of a page
// is the new build. A page that is open keeps the build it was loaded with: the worker notes which
// build each page came from, and serves every later file the page asks for from that build's
// cache (also a page caught halfway through its load by the takeover). An older build's cache goes
// once no page of that build is open.

const version = "@VERSION@";
const files = ["@FILES@"];

const scope = new URL(self.registration.scope);
// Named after the site's address too, so that two sites on one origin keep their own caches.
const prefix = `greengrocer ${scope.pathname} `;
const cacheName = prefix + version;
// Which build each open page came from, one entry a page, shared by the workers of every build.
const pagesName = `greengrocer pages ${scope.pathname}`;
// A page counts as open for this long after its load began, even before the browser lists it
// among the open pages (which it does only once the page has started to run).
const kLoadingMs = 10000;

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

// ---- Which page plays which build ----------------------------------------------------------

const pageBuilds = new Map();  // page id -> build, of the pages this worker has seen
const PageKey = (id) => new URL(`.greengrocer-page/${encodeURIComponent(id)}`, scope).href;

async function NotePage(id, build) {
  pageBuilds.set(id, build);
  const pages = await caches.open(pagesName);
  await pages.put(PageKey(id), new Response(JSON.stringify({ build, since: Date.now() })));
}

async function BuildOfPage(id) {
  if (!id) return undefined;
  if (pageBuilds.has(id)) return pageBuilds.get(id);
  // A page loaded by the worker of another build, before this one took over.
  const noted = await caches.match(PageKey(id), { cacheName: pagesName });
  if (!noted) return undefined;
  const { build } = await noted.json();
  pageBuilds.set(id, build);
  return build;
}

// Deletes the caches of older builds that no open page came from, and the notes of pages gone. Only
// the newest worker does: while another is being installed, the caches are its to judge.
async function Tidy() {
  if (self.registration.installing || self.registration.waiting) return;
  const open = new Set((await self.clients.matchAll({ type: "window", includeUncontrolled: true })).map((c) => c.id));
  const pages = await caches.open(pagesName);
  const builds = new Set([version]);
  for (const request of await pages.keys()) {
    const id = decodeURIComponent(new URL(request.url).pathname.split("/").pop());
    const { build, since } = await (await pages.match(request)).json();
    if (open.has(id) || Date.now() - since < kLoadingMs) {
      builds.add(build);
    } else {
      pageBuilds.delete(id);
      await pages.delete(request);
    }
  }
  for (const name of await caches.keys())
    if (name.startsWith(prefix) && !builds.has(name.slice(prefix.length))) {
      if (self.registration.installing || self.registration.waiting) return;
      await caches.delete(name);
    }
}

// ---- The worker's life ---------------------------------------------------------------------

self.addEventListener("install", (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(cacheName);
      try {
        await Promise.all(files.map((file) => Keep(cache, file)));
        // An older build's worker may have tidied it away meanwhile: then this build tries again later.
        if ((await (await caches.open(cacheName)).keys()).length !== files.length)
          throw new Error(`the cache of build ${version} went while it was filled`);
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
      await Tidy();
      await self.clients.claim();
    })(),
  );
});

// A page that has started says so: the pages that have gone meanwhile leave their builds behind.
self.addEventListener("message", (event) => {
  if (event.data === "tidy") event.waitUntil(Tidy());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  // The page itself, whatever its query (?seed=, ?automation), is index.html.
  const page =
    request.mode === "navigate" && (url.pathname === scope.pathname || url.pathname === scope.pathname + "index.html");
  // A new page plays this worker's build; every other file goes with the page that asks for it.
  if (page && event.resultingClientId) {
    pageBuilds.set(event.resultingClientId, version);
    event.waitUntil(NotePage(event.resultingClientId, version).then(Tidy));
  }
  event.respondWith(
    (async () => {
      const build = page ? version : ((await BuildOfPage(event.clientId)) ?? version);
      const key = page ? new URL("index.html", scope).href : request;
      const options = { ignoreSearch: page, ignoreVary: true };
      const kept =
        (await caches.match(key, { ...options, cacheName: prefix + build })) ??
        (build !== version ? await caches.match(key, { ...options, cacheName }) : undefined);
      return kept ?? fetch(request);
    })(),
  );
});
