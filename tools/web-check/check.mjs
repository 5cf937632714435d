// Plays the browser build in Chromium, headless, the way a player would, and
// checks what the page shows. Run by tools/check-web.sh, which serves
// build/web/page/ and passes its address:
//   node check.mjs --url http://127.0.0.1:PORT/ --out DIR [--chromium PATH] [--replay-stats FILE]
// Prints "check-web: ok   ..." or "check-web: FAIL ..." for each check, keeps
// screenshots and the console's lines in DIR, and exits 1 when any check
// failed, after all have run.
import fs from 'node:fs';
import path from 'node:path';
import {parseArgs} from 'node:util';
import puppeteer from 'puppeteer-core';

const {values: options} = parseArgs({
  options: {
    url: {type: 'string'},
    out: {type: 'string'},
    chromium: {type: 'string', default: '/usr/bin/chromium'},
    // Instead of the checks: a replay watched from start to end, and what it
    // cost (steps a second, frame times, the browser's CPU).
    'replay-stats': {type: 'string'},
  },
});
if (!options.url || !options.out) {
  console.error('usage: node check.mjs --url URL --out DIR [--chromium PATH] [--replay-stats FILE]');
  process.exit(2);
}

// The game's picture and where the HUD lies on it (src/frontend/hud.cpp),
// in the picture's own pixels.
const kPicture = {width: 640, height: 480};
// Hit-point bar: frame rows 450..470 from x 20 to 620; its body, pure blue
// (0, 0, 255), fills rows 454..467 from x 23 to 18 + 600 * hp / max.
const kBarBodyRow = 461;
const kBarFrameTop = 450;
// Charge gauge: white frame rows 430..445 from x 20 to 220, grey (155) lines
// down it every 20 pixels from x 40 to 200.
const kGaugeFrameTop = 430;
const kGaugeMiddleRow = 438;
// The music volume is the options page's fifth row (src/frontend/options_screen.cpp);
// Right raises it by 17 (src/app/options_screen.cpp), from 170 by default
// (src/persist/settings.h).
const kMusicRow = 4;
const kVolumeStep = 17;
const kDefaultMusicVolume = 170;

const kViewport = {width: 1280, height: 1024};
const kStartTimeout = 90_000;
// The title fades in and its music starts: what a player sees after a few
// seconds.
const kTitleSettle = 6_000;

fs.mkdirSync(options.out, {recursive: true});
const consoleLog = fs.createWriteStream(path.join(options.out, 'console.txt'));
let failures = 0;

function ok(what) {
  console.log(`check-web: ok   ${what}`);
}

function fail(what, why) {
  failures += 1;
  console.log(`check-web: FAIL ${what}: ${why}`);
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// A check that throws has failed; the next one still runs.
async function check(what, body) {
  try {
    const problem = await body();
    if (problem) {
      fail(what, problem);
    } else {
      ok(what);
    }
  } catch (error) {
    fail(what, error && error.message ? error.message.split('\n')[0] : String(error));
  }
}

// ---- The browser and its pages --------------------------------------------

const browser = await puppeteer.launch({
  executablePath: options.chromium,
  // puppeteer's headless mode is Chromium's new headless (--headless=new).
  headless: true,
  defaultViewport: {...kViewport, deviceScaleFactor: 1},
  args: [
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--no-sandbox',
    `--window-size=${kViewport.width},${kViewport.height}`,
  ],
});

// A page whose console errors, uncaught errors and failed requests are
// collected under `label`; only the game's own pages must have none.
async function openPage(label, {isolated = false} = {}) {
  const context = isolated ? await browser.createBrowserContext() : browser.defaultBrowserContext();
  const page = await context.newPage();
  // Headless Chromium takes every page for one the user has already
  // clicked, and plays sound at once; a player's browser keeps a new
  // AudioContext suspended until the first key or click. Here every context
  // starts suspended, and only the page can resume it.
  await page.evaluateOnNewDocument(() => {
    const Native = window.AudioContext;
    window.AudioContext = class extends Native {
      constructor(...rest) {
        super(...rest);
        this.suspend();
      }
    };
  });
  // The pixels of a screenshot (a PNG in base64), whole or in the crop
  // [left, top, width, height], decoded by the page for the checks.
  await page.evaluateOnNewDocument(() => {
    window.checkPixels = async (png, crop) => {
      const image = new Image();
      image.src = `data:image/png;base64,${png}`;
      await image.decode();
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const [left, top, width, height] = crop ?? [0, 0, image.width, image.height];
      return {data: context.getImageData(left, top, width, height).data, width};
    };
  });
  page.problems = [];
  page.on('console', (message) => {
    const text = message.text();
    consoleLog.write(`[${label}] ${message.type()}: ${text}\n`);
    // Chromium reports WebGL's errors (GL_INVALID_...) as warnings.
    const glError = /GL_INVALID|GL ERROR|WebGL: INVALID|CONTEXT_LOST/i.test(text);
    if (message.type() === 'error' || glError) {
      page.problems.push(`console ${message.type()}: ${text}`);
    }
  });
  page.on('pageerror', (error) => {
    consoleLog.write(`[${label}] page error: ${error.message}\n`);
    page.problems.push(`page error: ${error.message.split('\n')[0]}`);
  });
  page.on('requestfailed', (request) => {
    page.problems.push(`request failed: ${request.url()} (${request.failure()?.errorText})`);
  });
  page.on('response', (response) => {
    if (response.status() >= 400) {
      page.problems.push(`HTTP ${response.status()}: ${response.url()}`);
    }
  });
  // The game never asks before the page unloads; answer anyway so a reload
  // cannot hang here.
  page.on('dialog', (dialog) => {
    page.problems.push(`dialog: ${dialog.type()} ${dialog.message()}`);
    dialog.accept();
  });
  return page;
}

function gameState(page) {
  return page.evaluate(() => document.documentElement.dataset.game);
}

// Until the page has left its loading state; true when the game runs.
async function waitForStart(page) {
  await page.waitForFunction(() => document.documentElement.dataset.game !== 'loading', {
    timeout: kStartTimeout,
    polling: 100,
  });
  return (await gameState(page)) === 'running';
}

// A key held for 100 ms and at least two of the page's frames, then 500 ms
// up: the game reads what is held once a frame, and under SwiftShader on a
// busy machine a frame can take longer than a quick tap.
async function press(page, key, times = 1) {
  for (let i = 0; i < times; ++i) {
    await page.keyboard.down(key);
    await Promise.all([
      sleep(100),
      page.evaluate(() => new Promise((resolve) => {
        requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      })),
    ]);
    await page.keyboard.up(key);
    await sleep(500);
  }
}

// ---- Pictures -------------------------------------------------------------

// The canvas as a PNG kept under `name`, and its pixels, read back through
// a 2D canvas in the page.
async function shootCanvas(page, name) {
  const box = await (await page.$('#canvas')).boundingBox();
  const png = await page.screenshot({clip: box, encoding: 'base64'});
  fs.writeFileSync(path.join(options.out, `${name}.png`), Buffer.from(png, 'base64'));
  const size = await page.evaluate(() => ({width: Module.canvas.width, height: Module.canvas.height}));
  return {png, box, size};
}

// Figures of the game's picture (the letterbox bars and the page's own
// controls over them left out): distinct colours (counted up to 4096) and
// the share of pixels that are not black.
async function colourFigures(page, shot) {
  const area = pictureArea(shot.size);
  const ratio = shot.box.width / shot.size.width;
  const crop = [area.left, area.top, kPicture.width * area.scale, kPicture.height * area.scale]
    .map((n) => Math.round(n * ratio));
  return page.evaluate(async (png, crop) => {
    const {data} = await window.checkPixels(png, crop);
    const colours = new Set();
    let lit = 0;
    for (let i = 0; i < data.length; i += 4) {
      const rgb = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
      if (colours.size < 4096) colours.add(rgb);
      if (rgb !== 0) lit += 1;
    }
    return {colours: colours.size, litShare: lit / (data.length / 4)};
  }, shot.png, crop);
}

// Where the game puts its 640x480 picture in its drawing buffer: the
// largest whole multiple that fits (or the largest 4:3 area, when even 1x
// does not), centred; OpenGL's rows count from the bottom
// (src/platform/frame_target.cpp).
function pictureArea(size) {
  let scale = Math.min(size.width / kPicture.width, size.height / kPicture.height);
  if (scale >= 1) scale = Math.floor(scale);
  const width = Math.round(kPicture.width * scale);
  const height = Math.round(kPicture.height * scale);
  const left = Math.trunc((size.width - width) / 2);
  const bottom = Math.trunc((size.height - height) / 2);
  return {scale, left, top: size.height - bottom - height};
}

// The colours at picture pixels `points` ([x, y] each), sampled in the
// middle of the screen pixels each one covers.
async function pictureColours(page, shot, points) {
  const area = pictureArea(shot.size);
  // Screenshot pixels per drawing-buffer pixel (1 unless the page is zoomed).
  const ratio = shot.box.width / shot.size.width;
  const screen = points.map(([x, y]) => [
    Math.floor((area.left + (x + 0.5) * area.scale) * ratio),
    Math.floor((area.top + (y + 0.5) * area.scale) * ratio),
  ]);
  return page.evaluate(async (png, screen) => {
    const {data, width} = await window.checkPixels(png);
    return screen.map(([x, y]) => {
      const i = (y * width + x) * 4;
      return [data[i], data[i + 1], data[i + 2]];
    });
  }, shot.png, screen);
}

function row(y, x1, x2) {
  const points = [];
  for (let x = x1; x <= x2; ++x) points.push([x, y]);
  return points;
}

function share(colours, test) {
  return colours.filter(([r, g, b]) => test(r, g, b)).length / colours.length;
}

const isWhite = (r, g, b) => r >= 230 && g >= 230 && b >= 230;
// The bar's blue, or blue under the additive white band that sweeps it
// (at most 200 added).
const isBarBlue = (r, g, b) => b >= 200 && r <= 210 && g <= 210 && b - Math.max(r, g) >= 40;
const isGaugeLine = (r, g, b) => Math.abs(r - 155) <= 24 && Math.abs(g - 155) <= 24 && Math.abs(b - 155) <= 24;

// The best share of `test` over rows y - 2 .. y + 2: the kit's rectangles may
// land a row off where OpenGL rasterises their edges.
async function bestRowShare(page, shot, y, x1, x2, test) {
  let best = 0;
  for (let dy = -2; dy <= 2; ++dy) {
    best = Math.max(best, share(await pictureColours(page, shot, row(y + dy, x1, x2)), test));
  }
  return best;
}

async function titleProblem(page, name) {
  const shot = await shootCanvas(page, name);
  const figures = await colourFigures(page, shot);
  if (figures.litShare === 0) return `${name}.png is all black`;
  if (figures.colours <= 16) return `${name}.png has only ${figures.colours} colours`;
  // Not play: the HUD's bar is not there.
  const blue = share(await pictureColours(page, shot, row(kBarBodyRow, 150, 300)), isBarBlue);
  if (blue > 0.5) return `${name}.png shows the play's hit-point bar, not the title`;
  return null;
}

// The options page's master volume: ten boxes, lit up to its level, from
// x 400 every 14 pixels, rows 163..179 (src/frontend/options_screen.cpp).
// Each one's middle is white when the page shows and the volume is full (or
// outlined, lower), and nothing is drawn there on the title.
async function optionsShown(page, name) {
  const shot = await shootCanvas(page, name);
  const points = [];
  for (let i = 0; i < 10; ++i) points.push([400 + i * 14, 164], [405 + i * 14, 171]);
  return share(await pictureColours(page, shot, points), isWhite) >= 0.4;
}

// ---- The game's files ------------------------------------------------------

// Every file under /libsdl that ends in `name`, with its text, as the game
// sees it (Emscripten's FS); elsewhere too when none is there, to say where
// the game put it.
function readGameFiles(page, name) {
  return page.evaluate((name) => {
    const walk = (dir, found) => {
      for (const entry of FS.readdir(dir)) {
        if (entry === '.' || entry === '..') continue;
        const full = dir === '/' ? `/${entry}` : `${dir}/${entry}`;
        if (['/dev', '/proc', '/media'].includes(full)) continue;
        if (FS.isDir(FS.stat(full).mode)) walk(full, found);
        else if (full.endsWith(name)) found.push({path: full, text: FS.readFile(full, {encoding: 'utf8'})});
      }
      return found;
    };
    const found = FS.analyzePath('/libsdl').exists ? walk('/libsdl', []) : [];
    const elsewhere = found.length > 0 ? [] : walk('/', []).map((file) => file.path);
    return {found, elsewhere};
  }, name);
}

// The same files as IndexedDB holds them (IDBFS: a database named after the
// mount point, its files in the store FILE_DATA keyed by path).
function readStoredFiles(page, name) {
  return page.evaluate((name) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/libsdl');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) {
        db.close();
        resolve([]);
        return;
      }
      const request = db.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
      const found = [];
      request.onerror = () => reject(request.error);
      request.onsuccess = () => {
        const cursor = request.result;
        if (!cursor) {
          db.close();
          resolve(found);
          return;
        }
        if (String(cursor.key).endsWith(name) && cursor.value.contents) {
          found.push({path: cursor.key, text: new TextDecoder().decode(cursor.value.contents)});
        }
        cursor.continue();
      };
    };
  }), name);
}

function musicVolume(text) {
  const match = /^\s*music_volume\s*=\s*(\d+)/m.exec(text);
  return match ? Number(match[1]) : null;
}

// ---- The checks, in the order a player meets them --------------------------

// The page, the game's start, the canvas filling the tab with the focus.
async function checkLoads(page) {
  // What the progress bar showed while the game downloaded.
  await page.evaluateOnNewDocument(() => {
    window.progressShown = [];
    document.addEventListener('DOMContentLoaded', () => {
      const bar = document.getElementById('progress');
      new MutationObserver(() => {
        window.progressShown.push({value: bar.value, max: bar.max, text: document.getElementById('status').textContent});
      }).observe(bar, {attributes: true});
    });
  });
  await check('the page loads and the game starts', async () => {
    await page.goto(options.url, {waitUntil: 'load'});
    const title = await page.title();
    if (title !== '3Dシューティング') return `title is "${title}"`;
    if (!(await waitForStart(page))) {
      const shown = await page.evaluate(() => document.getElementById('message').innerText);
      return `the page shows a message instead: ${shown.replace(/\s+/g, ' ')}`;
    }
    return null;
  });
  await check('the canvas fills the tab, has the focus, no scrollbars', async () => {
    const layout = await page.evaluate(() => {
      const box = Module.canvas.getBoundingClientRect();
      return {
        box: [box.left, box.top, box.width, box.height],
        buffer: [Module.canvas.width, Module.canvas.height],
        view: [innerWidth, innerHeight],
        scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
        focused: document.activeElement === Module.canvas,
        loadingShown: !document.getElementById('loading').hidden,
      };
    });
    const [left, top, width, height] = layout.box;
    const [viewWidth, viewHeight] = layout.view;
    if (left !== 0 || top !== 0 || width !== viewWidth || height !== viewHeight) {
      return `canvas box ${layout.box} in a ${layout.view} view`;
    }
    // SDL takes the window's size from the canvas's CSS box.
    if (layout.buffer[0] !== viewWidth || layout.buffer[1] !== viewHeight) {
      return `drawing buffer ${layout.buffer}, not the view's ${layout.view}`;
    }
    if (layout.scroll[0] > viewWidth || layout.scroll[1] > viewHeight) return `scrollable to ${layout.scroll}`;
    if (!layout.focused) return 'the canvas does not have the focus';
    if (layout.loadingShown) return 'the progress bar still shows';
    return null;
  });
  await check('the progress bar showed the download up to 100%', async () => {
    const shown = await page.evaluate(() => window.progressShown);
    const counted = shown.filter((step) => /\d+%/.test(step.text));
    if (counted.length === 0) return `no percentage shown (${shown.length} changes of the bar)`;
    const last = counted[counted.length - 1];
    if (last.value !== last.max || !/100%/.test(last.text)) return `it stopped at "${last.text}"`;
    return null;
  });
}

// The button makes the whole page fullscreen, the game's window follows,
// and the button steps aside until fullscreen ends.
async function checkFullscreen(page) {
  await check('the fullscreen button fills the screen and gives the game the focus', async () => {
    const before = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement !== null, {timeout: 5_000});
    await sleep(1_000);
    const full = await page.evaluate(() => ({
      element: document.fullscreenElement === document.documentElement,
      buffer: [Module.canvas.width, Module.canvas.height],
      screen: [innerWidth, innerHeight],
      buttonHidden: document.getElementById('fullscreen').hidden,
      focused: document.activeElement === Module.canvas,
    }));
    await page.evaluate(() => document.exitFullscreen());
    await page.waitForFunction(() => document.fullscreenElement === null, {timeout: 5_000});
    await sleep(1_000);
    const after = await page.evaluate(() => ({
      buffer: [Module.canvas.width, Module.canvas.height],
      buttonHidden: document.getElementById('fullscreen').hidden,
    }));
    if (!full.element) return 'not the document element in fullscreen';
    if (full.buffer[0] !== full.screen[0] || full.buffer[1] !== full.screen[1]) {
      return `in fullscreen the drawing buffer is ${full.buffer}, the screen ${full.screen}`;
    }
    if (!full.buttonHidden) return 'the button still shows in fullscreen';
    if (!full.focused) return 'the canvas lost the focus';
    if (after.buttonHidden) return 'the button did not come back';
    if (after.buffer[0] !== before[0] || after.buffer[1] !== before[1]) {
      return `after fullscreen the drawing buffer is ${after.buffer}, not ${before}`;
    }
    return null;
  });
}

async function checkTitle(page) {
  await check('the title is drawn', async () => {
    await sleep(kTitleSettle);
    return titleProblem(page, '1-title');
  });
}

// Sound waits for the first key (browsers refuse it before), and the page
// says so until then.
async function checkSoundStarts(page, keysPressed) {
  const sound = () => page.evaluate(() => ({
    context: Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none',
    hint: !document.getElementById('sound-hint').hidden,
  }));
  const before = await sound();
  await check('the sound hint shows until the first key', async () => {
    if (before.context === 'none') return 'the game made no AudioContext';
    if (before.context === 'suspended' && !before.hint) return 'sound is suspended and the hint is hidden';
    if (before.context === 'running' && before.hint) return 'sound runs and the hint still shows';
    return null;
  });
  await keysPressed();
  await check('the first key starts the sound and hides the hint', async () => {
    const after = await sound();
    if (after.context !== 'running') return `AudioContext is ${after.context}`;
    if (after.hint) return 'the hint still shows';
    return null;
  });
}

// A setting changed in the options is kept in IndexedDB and back after a
// reload.
async function checkSettingsKept(page) {
  const before = await readGameFiles(page, 'settings.toml');
  const old = before.found.length > 0 ? musicVolume(before.found[0].text) : kDefaultMusicVolume;
  const raise = old + 2 * kVolumeStep <= 255;
  const expected = raise ? old + 2 * kVolumeStep : old - 2 * kVolumeStep;
  // O opens the options from the title: the first key, which also starts
  // the sound, must reach the game.
  await checkSoundStarts(page, () => press(page, 'KeyO'));
  await check('the first key reaches the game (O opens the options)', async () => {
    if (await optionsShown(page, '2-options-opened')) return null;
    await press(page, 'KeyO');
    return `the options did not open${await optionsShown(page, '2-options-opened') ? ' until O was pressed again' : ''}`;
  });
  // Down to the music row; Right twice (or Left, when it is near the top);
  // X back to the title.
  await press(page, 'ArrowDown', kMusicRow);
  await press(page, raise ? 'ArrowRight' : 'ArrowLeft', 2);
  await shootCanvas(page, '2-options');
  await press(page, 'KeyX');

  let saved = null;
  await check('a changed setting is in /libsdl/.../settings.toml', async () => {
    const files = await readGameFiles(page, 'settings.toml');
    if (files.found.length === 0) {
      return files.elsewhere.length > 0
        ? `no settings.toml under /libsdl; the game wrote ${files.elsewhere.join(', ')}`
        : 'no settings.toml anywhere in the game\'s files';
    }
    saved = files.found[0];
    const volume = musicVolume(saved.text);
    if (volume !== expected) return `${saved.path}: music_volume ${volume}, not ${expected} (was ${old})`;
    return null;
  });
  await check('the setting is written through to IndexedDB', async () => {
    if (!saved) return 'nothing was saved';
    const deadline = Date.now() + 5_000;
    let stored = [];
    while (Date.now() < deadline) {
      stored = await readStoredFiles(page, 'settings.toml');
      if (stored.some((file) => file.path === saved.path && musicVolume(file.text) === expected)) return null;
      await sleep(200);
    }
    return `IndexedDB holds ${stored.map((file) => `${file.path} (${musicVolume(file.text)})`).join(', ') || 'no settings.toml'}`;
  });

  await check('after a reload the game starts again on the title', async () => {
    await page.reload({waitUntil: 'load'});
    if (!(await waitForStart(page))) return `the page is "${await gameState(page)}"`;
    await sleep(kTitleSettle);
    return titleProblem(page, '3-title-after-reload');
  });
  await check('the setting survives the reload', async () => {
    if (!saved) return 'nothing was saved';
    const files = await readGameFiles(page, 'settings.toml');
    const file = files.found.find((found) => found.path === saved.path);
    if (!file) return `${saved.path} is gone`;
    const volume = musicVolume(file.text);
    return volume === expected ? null : `music_volume ${volume}, not ${expected}`;
  });
}

// Z on the title opens the difficulty menu, whose cursor starts on Normal;
// Z there starts the stage after a loading screen (src/app/front_end.cpp).
async function checkPlay(page) {
  await check('Z, Z starts a game and its HUD is drawn', async () => {
    await press(page, 'KeyZ', 2);
    await sleep(5_000);
    const shot = await shootCanvas(page, '4-play');
    const figures = await colourFigures(page, shot);
    if (figures.colours <= 16) return `4-play.png has only ${figures.colours} colours`;
    const problems = [];
    const blue = share(await pictureColours(page, shot, row(kBarBodyRow, 150, 300)), isBarBlue);
    if (blue < 0.9) problems.push(`hit-point bar: ${(blue * 100).toFixed(0)}% blue`);
    const frame = await bestRowShare(page, shot, kBarFrameTop, 30, 610, isWhite);
    if (frame < 0.9) problems.push(`hit-point bar's frame: ${(frame * 100).toFixed(0)}% white`);
    const gauge = await bestRowShare(page, shot, kGaugeFrameTop, 25, 215, isWhite);
    if (gauge < 0.9) problems.push(`charge gauge's frame: ${(gauge * 100).toFixed(0)}% white`);
    // Its nine grey lines, each within a pixel of where it belongs.
    const middle = await pictureColours(page, shot, row(kGaugeMiddleRow, 20, 220));
    let lines = 0;
    for (let x = 40; x <= 200; x += 20) {
      if ([-1, 0, 1].some((dx) => isGaugeLine(...middle[x + dx - 20]))) lines += 1;
    }
    if (lines < 9) problems.push(`charge gauge: ${lines} of its 9 grey lines`);
    return problems.length > 0 ? problems.join('; ') : null;
  });
}

// Esc on the title quits (src/app/front_end.cpp): the page thanks the
// player and its button starts the game again.
async function checkQuit(page) {
  await check('Esc on the title shows the thanks screen and the sound stops', async () => {
    await page.reload({waitUntil: 'load'});
    if (!(await waitForStart(page))) return `the page is "${await gameState(page)}"`;
    await sleep(2_000);
    await press(page, 'Escape');
    await page.waitForFunction(() => document.documentElement.dataset.game !== 'running', {timeout: 5_000})
      .catch(() => {});
    await page.screenshot({path: path.join(options.out, '5-thanks.png')});
    const shown = await page.evaluate(() => {
      const message = document.getElementById('message');
      const button = document.getElementById('restart');
      const visible = (element) => !element.hidden && element.getBoundingClientRect().width > 0 &&
                                   getComputedStyle(element).visibility !== 'hidden';
      return {
        state: document.documentElement.dataset.game,
        text: message.innerText,
        message: visible(message),
        button: visible(button) && visible(message),
        sound: Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none',
      };
    });
    if (shown.state !== 'quit') return `the page is "${shown.state}"`;
    if (!shown.message || !/ありがとう/.test(shown.text) || !/Thanks for playing/i.test(shown.text)) {
      return `no thanks in both languages: "${shown.text.replace(/\s+/g, ' ')}"`;
    }
    if (!shown.button) return 'no button to play again';
    if (shown.sound === 'running') return 'the sound still runs';
    return null;
  });
  await check('the thanks screen\'s button starts the game again', async () => {
    await Promise.all([page.waitForNavigation({waitUntil: 'load'}), page.click('#restart')]);
    if (!(await waitForStart(page))) return `the page is "${await gameState(page)}"`;
    await sleep(kTitleSettle);
    return titleProblem(page, '6-title-after-thanks');
  });
}

// The message a page shows instead of the game: Japanese and English.
async function messageProblem(page, name, english) {
  await page.waitForFunction(() => document.documentElement.dataset.game !== 'loading', {timeout: 30_000})
    .catch(() => {});
  await page.screenshot({path: path.join(options.out, `${name}.png`)});
  const shown = await page.evaluate(() => ({
    state: document.documentElement.dataset.game,
    visible: !document.getElementById('message').hidden,
    text: document.getElementById('message').innerText,
  }));
  if (shown.state !== 'failed' || !shown.visible) return `the page is "${shown.state}" with no message`;
  const japanese = /[\u3040-\u30ff\u4e00-\u9fff]/.test(shown.text);
  if (!japanese || !english.test(shown.text)) {
    return `the message is not in both languages: "${shown.text.replace(/\s+/g, ' ')}"`;
  }
  return null;
}

async function checkNoWebGL2() {
  await check('without WebGL 2 the page says so and loads nothing', async () => {
    const page = await openPage('no-webgl2', {isolated: true});
    await page.evaluateOnNewDocument(() => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
        return type === 'webgl2' ? null : getContext.call(this, type, ...rest);
      };
    });
    const requested = [];
    page.on('request', (request) => requested.push(path.basename(new URL(request.url()).pathname)));
    await page.goto(options.url, {waitUntil: 'load'});
    const problem = await messageProblem(page, '7-no-webgl2', /WebGL 2/);
    await page.close();
    if (problem) return problem;
    if (requested.includes('shooting3d.js')) return 'shooting3d.js was loaded all the same';
    return null;
  });
}

async function checkDownloadFails() {
  for (const file of ['shooting3d.data', 'shooting3d.wasm']) {
    await check(`when ${file} does not arrive the page says so`, async () => {
      const page = await openPage(`no-${file}`, {isolated: true});
      await page.setRequestInterception(true);
      page.on('request', (request) => {
        if (new URL(request.url()).pathname.endsWith(`/${file}`)) {
          request.abort('connectionfailed');
        } else {
          request.continue();
        }
      });
      await page.goto(options.url, {waitUntil: 'load'});
      const problem = await messageProblem(page, `8-no-${file.split('.')[1]}`, /could not be loaded/);
      await page.close();
      return problem;
    });
  }
}

// ---- Measuring a replay (--replay-stats FILE) ------------------------------

// Seconds of CPU the browser's processes have used so far (user and system,
// every process under the browser's own, from /proc), by the kind of
// process Chromium says it is (--type=renderer, gpu-process, ...).
function browserCpuSeconds() {
  const parents = new Map();
  const cpu = new Map();
  const kinds = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    let command;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      command = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8');
    } catch {
      continue;
    }
    // The fields after the name, which may hold spaces, start with the state.
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parents.set(Number(entry), Number(fields[1]));
    cpu.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / 100);
    kinds.set(Number(entry), /--type=([\w-]+)/.exec(command)?.[1] ?? 'browser');
  }
  const root = browser.process().pid;
  const byKind = {};
  for (const [pid, seconds] of cpu) {
    for (let at = pid; at > 1; at = parents.get(at) ?? 0) {
      if (at === root) {
        byKind[kinds.get(pid)] = (byKind[kinds.get(pid)] ?? 0) + seconds;
        break;
      }
    }
  }
  return byKind;
}

// The game watches the replay from its start with --stats (both given by a
// script put after page.js, which makes Module, and before shooting3d.js
// runs; the file written into its folders); once the replay's mark (top right, in (255, 210, 90)) has
// gone, Esc on the title quits and the game prints its figures.
async function measureReplay(file) {
  const replay = [...fs.readFileSync(file)];
  const page = await openPage('replay');
  await page.setRequestInterception(true);
  page.on('request', async (request) => {
    if (request.url() !== options.url) {
      request.continue();
      return;
    }
    const html = await (await fetch(options.url)).text();
    const setUp = `<script>
      Module.arguments = ['--replay', '/tmp/measured.replay', '--stats'];
      Module.preRun.push(() => FS.writeFile('/tmp/measured.replay', new Uint8Array(${JSON.stringify(replay)})));
    </script>`;
    const pageScript = '<script src="page.js"></script>';
    request.respond({status: 200, contentType: 'text/html', body: html.replace(pageScript, pageScript + setUp)});
  });
  const lines = [];
  page.on('console', (message) => lines.push(message.text()));
  const cpuBefore = browserCpuSeconds();
  const started = Date.now();
  await page.goto(options.url);
  if (!(await waitForStart(page))) throw new Error('the game did not start');
  const markShown = async () => {
    if ((await gameState(page)) !== 'running') throw new Error('the game stopped before the replay ended');
    const shot = await shootCanvas(page, 'replay');
    const marks = await pictureColours(page, shot, row(12, 580, 630).concat(row(14, 580, 630)));
    return marks.some(([r, g, b]) => r === 255 && g === 210 && b === 90);
  };
  while (!(await markShown())) await sleep(500);
  for (let gone = 0; gone < 2; gone = (await markShown()) ? 0 : gone + 1) await sleep(1000);
  await press(page, 'Escape');
  await page.waitForFunction(() => document.documentElement.dataset.game !== 'running', {timeout: 30_000});
  if ((await gameState(page)) !== 'quit') throw new Error('the game did not quit on Esc');
  const wall = (Date.now() - started) / 1000;
  const cpuAfter = browserCpuSeconds();
  const figures = lines.filter((line) => /^(steps|step ms|drawn frame ms|frames skipped) /.test(line));
  console.log(figures.join('\n'));
  let total = 0;
  const parts = Object.keys(cpuAfter).sort().map((kind) => {
    const seconds = cpuAfter[kind] - (cpuBefore[kind] ?? 0);
    total += seconds;
    return `${kind} ${seconds.toFixed(1)} s`;
  });
  console.log(`browser CPU  ${total.toFixed(1)} s in ${wall.toFixed(1)} s from loading to quitting, ` +
    `${(total / wall).toFixed(2)} per second (${parts.join(', ')})`);
  await page.close();
}

// ---- Run --------------------------------------------------------------------

try {
  if (options['replay-stats']) {
    await check('a replay watched to its end', () => measureReplay(options['replay-stats']));
    process.exit(failures > 0 ? 1 : 0);
  }
  const page = await openPage('game');
  await checkLoads(page);
  if ((await gameState(page)) === 'running') {
    await checkTitle(page);
    await checkFullscreen(page);
    await checkSettingsKept(page);
    await checkPlay(page);
    await checkQuit(page);
  } else {
    fail('the game\'s checks', 'skipped: the game did not start');
  }
  await check('no console error or page error in the game\'s page', async () =>
    page.problems.length > 0 ? [...new Set(page.problems)].slice(0, 8).join(' | ') : null);
  await checkNoWebGL2();
  await checkDownloadFails();
} finally {
  await browser.close();
  consoleLog.end();
}
process.exit(failures > 0 ? 1 : 0);
