// The page around the game. shooting3d.js (Emscripten's output) reads the
// global Module defined here; this file also keeps the game's files in
// IndexedDB, starts the sound on the player's first key or click, offers
// fullscreen, and puts a message in Japanese and English over the canvas
// whenever the game cannot start or has stopped, so the tab is never left
// blank or frozen.
//
// <html data-game="..."> tells what the page is doing: loading, running,
// quit (the player left the game) or failed.
(function () {
  'use strict';

  var canvas = document.getElementById('canvas');
  var fullscreenButton = document.getElementById('fullscreen');
  var loading = document.getElementById('loading');
  var statusLine = document.getElementById('status');
  var progress = document.getElementById('progress');
  var soundHint = document.getElementById('sound-hint');
  var message = document.getElementById('message');

  // The last lines the game wrote to stderr, shown with a failure.
  var recentErrors = [];
  var kRecentErrorLines = 6;

  function setState(state) {
    document.documentElement.dataset.game = state;
  }

  function state() {
    return document.documentElement.dataset.game;
  }

  // ---- Messages over the canvas -------------------------------------------

  var kMessages = {
    noWebGL: {
      ja: 'このブラウザーでは WebGL 2 が使えないため、ゲームを動かせません。',
      en: 'This game needs WebGL 2, which this browser does not offer or has turned off. ' +
          'Try an up-to-date browser, or turn on hardware acceleration in its settings.',
      button: '再読み込み / Reload',
    },
    loadFailed: {
      ja: 'ゲームのファイルを読み込めませんでした。',
      en: 'The game\'s files could not be loaded. Check the connection and reload the page.',
      button: '再読み込み / Reload',
    },
    crashed: {
      ja: 'エラーが起きたため、ゲームが止まりました。',
      en: 'The game stopped because of an error.',
      button: 'もう一度遊ぶ / Play again',
    },
    quit: {
      ja: '遊んでくれてありがとう！',
      en: 'Thanks for playing!',
      button: 'もう一度遊ぶ / Play again',
    },
  };

  // The first reason the game stopped is the one shown: an abort is followed
  // by the exception it throws, which says nothing more.
  function stop(kind, detail) {
    if (state() === 'quit' || state() === 'failed') {
      return;
    }
    setState(kind === 'quit' ? 'quit' : 'failed');
    var text = kMessages[kind];
    document.getElementById('message-ja').textContent = text.ja;
    document.getElementById('message-en').textContent = text.en;
    var lines = [];
    if (detail) {
      lines.push(String(detail));
    }
    if (kind === 'crashed' || kind === 'loadFailed') {
      lines = lines.concat(recentErrors);
    }
    var detailBox = document.getElementById('message-detail');
    detailBox.textContent = lines.join('\n');
    detailBox.hidden = lines.length === 0;
    var button = document.getElementById('restart');
    button.textContent = text.button;
    loading.hidden = true;
    soundHint.hidden = true;
    fullscreenButton.hidden = true;
    message.hidden = false;
    button.focus();
    // A game that has stopped makes no more sound, whatever its audio
    // device was left doing.
    audioContexts.forEach(function (context) {
      if (context.state === 'running') {
        context.suspend();
      }
    });
  }

  document.getElementById('restart').addEventListener('click', function () {
    // Files being written to IndexedDB are finished first.
    whenFilesSaved(function () {
      location.reload();
    });
  });

  // ---- Keyboard focus and scrolling ---------------------------------------

  // Keys the browser would scroll the page with. The game reads them from
  // the window (SDL listens there), so stopping the browser's default here
  // takes nothing from the game; Esc and every other key go through as they
  // are.
  var kScrollKeys = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', ' ', 'Spacebar', 'PageUp', 'PageDown',
                     'Home', 'End'];

  window.addEventListener('keydown', function (event) {
    var target = event.target;
    var onControl = target instanceof HTMLButtonElement || target instanceof HTMLInputElement;
    if (!onControl && kScrollKeys.indexOf(event.key) >= 0) {
      event.preventDefault();
    }
  });

  function focusGame() {
    if (state() === 'loading' || state() === 'running') {
      canvas.focus({preventScroll: true});
    }
  }

  canvas.addEventListener('pointerdown', focusGame);
  canvas.addEventListener('contextmenu', function (event) {
    event.preventDefault();
  });

  // ---- Fullscreen ---------------------------------------------------------

  // The whole document goes fullscreen: the canvas, sized by CSS, then fills
  // the screen and the game scales its picture to it.
  function fullscreenElement() {
    return document.fullscreenElement || document.webkitFullscreenElement || null;
  }

  function updateFullscreenButton() {
    var enabled = document.fullscreenEnabled || document.webkitFullscreenEnabled;
    fullscreenButton.hidden = !enabled || fullscreenElement() !== null ||
                              (state() !== 'loading' && state() !== 'running');
  }

  fullscreenButton.addEventListener('click', function () {
    var root = document.documentElement;
    var request = root.requestFullscreen ? root.requestFullscreen() : root.webkitRequestFullscreen();
    Promise.resolve(request).catch(function (error) {
      console.warn('fullscreen refused:', error);
    }).then(focusGame);
  });
  document.addEventListener('fullscreenchange', updateFullscreenButton);
  document.addEventListener('webkitfullscreenchange', updateFullscreenButton);

  // ---- Sound --------------------------------------------------------------

  // Browsers keep an AudioContext suspended until the player has pressed a
  // key or clicked. SDL hands its context here as soon as it makes one; every
  // key, click and touch on the page then resumes whatever is still
  // suspended (a context can be suspended again, e.g. by a phone call).
  var audioContexts = [];

  function updateSoundHint() {
    var waiting = audioContexts.some(function (context) {
      return context.state === 'suspended';
    });
    soundHint.hidden = !waiting || state() !== 'running';
  }

  function resumeAudio() {
    if (state() !== 'loading' && state() !== 'running') {
      return;
    }
    audioContexts.forEach(function (context) {
      if (context.state === 'suspended') {
        context.resume().then(updateSoundHint, function (error) {
          console.warn('sound could not start:', error);
        });
      }
    });
  }

  ['keydown', 'mousedown', 'touchstart', 'pointerdown'].forEach(function (type) {
    window.addEventListener(type, resumeAudio, true);
  });

  function watchAudioContext(context) {
    if (audioContexts.indexOf(context) < 0) {
      audioContexts.push(context);
      context.addEventListener('statechange', updateSoundHint);
    }
    updateSoundHint();
  }

  // Called by SDL's audio code by this global name.
  window.autoResumeAudioContext = watchAudioContext;

  // A build that links Emscripten's own autoResumeAudioContext (as its SDL2
  // port does) replaces ours as the global when shooting3d.js loads: the
  // page still hears of each context, and Emscripten's resumes it too.
  function keepWatchingAudio() {
    var own = window.autoResumeAudioContext;
    if (own !== watchAudioContext) {
      window.autoResumeAudioContext = function (context, elements) {
        watchAudioContext(context);
        return own(context, elements);
      };
    }
  }

  // ---- Saved files (settings, records, replays) ---------------------------

  // SDL keeps the player's files under /libsdl; IndexedDB keeps that folder
  // between visits. One write-through runs at a time; saves made while it
  // runs are covered by one more run after it.
  var saving = false;
  var saveAgain = false;
  var afterSaves = [];

  function saveFiles() {
    if (saving) {
      saveAgain = true;
      return;
    }
    saving = true;
    FS.syncfs(false, function (error) {
      if (error) {
        console.warn('the game\'s files could not be written to IndexedDB:', error);
      }
      saving = false;
      if (saveAgain) {
        saveAgain = false;
        saveFiles();
        return;
      }
      afterSaves.splice(0).forEach(function (callback) {
        callback();
      });
    });
  }

  function whenFilesSaved(callback) {
    if (saving) {
      afterSaves.push(callback);
    } else {
      callback();
    }
  }

  // Before main: the saved files are back in /libsdl before the game looks
  // for them. Without IndexedDB (some private windows) the game still runs,
  // and keeps nothing.
  function mountSavedFiles() {
    if (typeof IDBFS === 'undefined') {
      console.warn('no IDBFS in this build: the game\'s files will not be kept');
      return;
    }
    FS.mkdir('/libsdl');
    FS.mount(IDBFS, {}, '/libsdl');
    addRunDependency('idbfs');
    FS.syncfs(true, function (error) {
      if (error) {
        console.warn('the game\'s saved files could not be read from IndexedDB:', error);
      }
      removeRunDependency('idbfs');
    });
  }

  // ---- Loading ------------------------------------------------------------

  // Emscripten's status lines: "Downloading data... (loaded/total)" while the
  // packaged media download, "Running..." just before main, "" after.
  function showStatus(text) {
    if (state() !== 'loading' || !text) {
      return;
    }
    if (/error|exception|fail|abort/i.test(text)) {
      stop('loadFailed', text);
      return;
    }
    var numbers = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text);
    if (numbers && Number(numbers[2]) > 0) {
      var loaded = Number(numbers[1]);
      var total = Number(numbers[2]);
      progress.max = total;
      progress.value = Math.min(loaded, total);
      var percent = Math.floor(100 * Math.min(loaded, total) / total);
      statusLine.textContent = 'ダウンロード中… / Downloading… ' + percent + '%';
    } else if (/^Running/.test(text)) {
      statusLine.textContent = '起動中… / Starting…';
    } else if (/^Downloading/.test(text)) {
      statusLine.textContent = 'ダウンロード中… / Downloading…';
    }
  }

  function gameStarted() {
    setState('running');
    loading.hidden = true;
    updateFullscreenButton();
    updateSoundHint();
    focusGame();
  }

  // An uncaught error before main means a file did not arrive (the media
  // package throws from its download's callback); after main, only a trap in
  // the WebAssembly stops the game.
  window.addEventListener('error', function (event) {
    var error = event.error;
    if (state() === 'loading') {
      stop('loadFailed', error || event.message);
    } else if (state() === 'running' && error instanceof WebAssembly.RuntimeError) {
      stop('crashed', error);
    }
  });
  window.addEventListener('unhandledrejection', function (event) {
    if (state() === 'loading') {
      stop('loadFailed', event.reason);
    }
  });

  // A lost WebGL context never comes back to SDL: the picture would freeze.
  canvas.addEventListener('webglcontextlost', function () {
    if (state() === 'running') {
      stop('crashed', 'WebGL context lost');
    }
  });

  window.Module = {
    canvas: canvas,
    preRun: [mountSavedFiles],
    onRuntimeInitialized: gameStarted,
    print: function (text) {
      console.log(text);
    },
    printErr: function (text) {
      console.warn(text);
      recentErrors.push(text);
      if (recentErrors.length > kRecentErrorLines) {
        recentErrors.shift();
      }
    },
    setStatus: showStatus,
    // Downloads, compiling and reading the saved files: what is left to
    // wait for, while no download has told its size.
    monitorRunDependencies: function (left) {
      if (state() === 'loading' && left > 0 && !progress.hasAttribute('value')) {
        statusLine.textContent = '準備中… / Preparing… (' + left + ')';
      }
    },
    onAbort: function (what) {
      stop(state() === 'loading' ? 'loadFailed' : 'crashed', what);
    },
    // main returned or exit() was called: 0 is the player leaving.
    onExit: function (status) {
      stop(status === 0 ? 'quit' : 'crashed', status === 0 ? '' : 'exit status ' + status);
    },
    onFilesSaved: saveFiles,
    onGameQuit: function () {
      stop('quit');
    },
  };

  // ---- Start --------------------------------------------------------------

  function hasWebGL2() {
    try {
      var gl = document.createElement('canvas').getContext('webgl2');
      if (!gl) {
        return false;
      }
      var lose = gl.getExtension('WEBGL_lose_context');
      if (lose) {
        lose.loseContext();
      }
      return true;
    } catch (error) {
      return false;
    }
  }

  setState('loading');
  updateFullscreenButton();
  focusGame();
  if (!hasWebGL2()) {
    stop('noWebGL');
    return;
  }
  var script = document.createElement('script');
  script.src = 'shooting3d.js';
  script.onload = keepWatchingAudio;
  script.onerror = function () {
    stop('loadFailed', 'shooting3d.js could not be loaded');
  };
  document.body.appendChild(script);
})();
