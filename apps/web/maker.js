// The maker, the head of greengrocer.js. Run as the page's script it does nothing. Run as a worker
// (the page starts one as new Worker("greengrocer.js")) the same script is a copy of the game that
// never starts: it takes the page's compiled WebAssembly by message, and makes the letters, sounds
// and pictures the page asks for (Maker.cpp), one at a time, each sent back as soon as it is made,
// so that none of that work holds up the page's frames.
//   page -> maker  {module}                       the WebAssembly, compiled once by the page
//                  {jobs: [{kind, code | name, width, height}]}
//   maker -> page  {kind: "letter", code, bytes}  its pixels, as its place in the atlas holds them
//                  {kind: "sound", name, bytes, heard}  the samples, and what the sound card plays
//                  {kind: "picture", name, width, height, bytes}
if (typeof WorkerGlobalScope !== "undefined" && self instanceof WorkerGlobalScope) {
  (function () {
    var jobs = [];
    var ready = false;
    var waiting = null;
    Module["noInitialRun"] = true;
    Module["instantiateWasm"] = function (imports, receive) {
      waiting = { imports: imports, receive: receive };
      return {};
    };
    Module["onRuntimeInitialized"] = function () {
      ready = true;
      next();
    };
    var bytesAt = function (count) { return HEAPU8.slice(Module["_MakerResult"](), Module["_MakerResult"]() + count); };
    var make = function (job) {
      if (job.kind === "letter") {
        var pixels = bytesAt(Module["_MakerLetter"](job.code));
        postMessage({ kind: "letter", code: job.code, bytes: pixels }, [pixels.buffer]);
      } else if (job.kind === "sound") {
        var count = ccall("MakerSound", "number", ["string"], [job.name]);
        if (!count) return;
        var all = bytesAt(count * 6);
        var pcm = new Int16Array(all.buffer, count * 4, count);
        var heard = new Float32Array(count);
        for (var i = 0; i < count; ++i) heard[i] = pcm[i] * 0.000030517578125;  // as OpenAL makes it
        var samples = all.slice(0, count * 4);
        postMessage({ kind: "sound", name: job.name, bytes: samples, heard: heard }, [samples.buffer, heard.buffer]);
      } else if (job.kind === "picture") {
        var size = ccall("MakerPicture", "number", ["string", "number", "number"], [job.name, job.width, job.height]);
        if (!size) return;
        var rgba = bytesAt(size);
        postMessage({ kind: "picture", name: job.name, width: job.width, height: job.height, bytes: rgba }, [rgba.buffer]);
      }
    };
    // One job a task, so that new jobs come in between.
    var next = function () {
      if (!ready || !jobs.length) return;
      make(jobs.shift());
      setTimeout(next, 0);
    };
    self.onmessage = function (event) {
      var message = event.data || {};
      if (message.module && waiting) {
        WebAssembly.instantiate(message.module, waiting.imports).then(function (instance) {
          waiting.receive(instance, message.module);
        });
      }
      if (message.jobs) {
        var idle = !jobs.length;
        jobs = jobs.concat(message.jobs);
        if (idle) next();
      }
    };
  })();
}
