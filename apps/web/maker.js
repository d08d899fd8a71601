// The maker, the head of greengrocer.js. Run as the page's script it does nothing. Run as a worker
// (the page starts one as new Worker("greengrocer.js")) the same script is a copy of the game that
// never starts: it takes the page's compiled WebAssembly by message, and makes the letters, sounds
// and pictures the page asks for (Maker.cpp), one at a time, each sent back as soon as it is made,
// so that none of that work holds up the page's frames.
//   page -> maker  {module}                       the WebAssembly, compiled once by the page
//                  {jobs: [{kind, code | name, width, height, first}]}  (first: before the others)
//   maker -> page  {kind: "letter", code, bytes}  its pixels, as its place in the atlas holds them
//                  {kind: "sound", name, bytes, heard}  the samples, and what the sound card plays
//                  {kind: "picture", name, width, height, bytes}
if (typeof WorkerGlobalScope !== "undefined" && self instanceof WorkerGlobalScope) {
  (function () {
    // The jobs waiting, in the order they are made: those the page wants first (marked first), in
    // the order they came, then the others in the order they came.
    var jobs = [];
    var firstJobs = 0;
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
    // One job a task, so that new jobs come in between; the next task is a message to itself (a
    // timer's would wait 4 ms, longer than most jobs take).
    var busy = false;
    var later = new MessageChannel();
    var next = function () {
      busy = ready && jobs.length > 0;
      if (!busy) return;
      if (firstJobs > 0) --firstJobs;
      make(jobs.shift());
      later.port2.postMessage(0);
    };
    later.port1.onmessage = next;
    self.onmessage = function (event) {
      var message = event.data || {};
      if (message.module && waiting) {
        WebAssembly.instantiate(message.module, waiting.imports).then(function (instance) {
          waiting.receive(instance, message.module);
        });
      }
      if (message.jobs) {
        message.jobs.forEach(function (job) {
          if (job.first) jobs.splice(firstJobs++, 0, job);
          else jobs.push(job);
        });
        if (!busy) next();
      }
    };
  })();
}
