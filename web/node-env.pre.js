// The simulator under Node.js sees the host's environment, as a native
// program does (SOURCE_DATE_EPOCH dates a recorded replay, SDL_* variables
// choose drivers): Emscripten otherwise gives getenv a fixed set of its own.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  Object.assign(ENV, process.env);
});
