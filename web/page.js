// The page's own script. The panel program (panel.js, the panel's drawing
// code in WebAssembly) draws; this script gives it the live readings from
// engine-sim's WebSocket, what the address asks to show (?layout=, ?dials=,
// ?dim=), the window's size (the panel with its proportions kept, the other
// layouts on the whole window) and the brightness, and asks it for a frame
// at the display's next frame whenever any of these changed: it draws only
// when the picture would differ. It also keeps the screen awake. With
// ?exceedances the page is instead the list of the exceedances engine-sim
// recorded since it started, newest first, read again every few seconds. Its names
// stay inside one function: the panel program's script shares the page's
// globals.
(function () {
  "use strict";

  const PANEL_WIDTH = 400;
  const PANEL_HEIGHT = 800;
  // One message: the ten readings as little-endian doubles, in the panel's order.
  const READING_COUNT = 10;
  const MESSAGE_BYTES = READING_COUNT * 8;
  const LIMITS_BYTES = 2048;
  const LIMITS_TICK_MS = 250;
  const RETRY_MS = 1000;
  // A connection attempt that has not opened by then is given up and retried.
  const OPEN_LIMIT_MS = 3000;
  // engine-sim sends the readings at least once a second: a connection
  // silent for longer is dead (power or Wi-Fi lost beyond the tablet), even
  // when the browser has not noticed.
  const SILENCE_LIMIT_MS = 2500;
  // The names ?dials= takes, in the panel program's dial numbers.
  const DIAL_NAMES = ["torque1", "torque2", "prop1", "prop2", "itt1", "itt2", "nh1", "nh2"];
  const LAYOUTS = { panel: 1, wide: 2 };
  // A press held this long steps the brightness through these.
  const LONG_PRESS_MS = 1000;
  const LONG_PRESS_SLOP_PX = 10;
  const BRIGHTNESS_STEPS = [1, 0.6, 0.3, 0.1];
  const LEAST_BRIGHTNESS = 0.05;
  const BRIGHTNESS_KEY = "engine-panel.brightness";
  const PANEL_LAYOUT = 0;
  const EXCEEDANCES_MS = 5000;
  const EXCEEDANCE_HEADINGS = ["Aircraft", "Engine", "Dial", "Start (UTC)", "Duration (s)", "Peak"];

  const canvas = document.getElementById("panel");
  // The readings the next frame draws: all zeros while there is no connection.
  const readings = new Float64Array(READING_COUNT);
  // For tests and measurements: when the newest message came and when the
  // first display frame that showed it was done (ms since the epoch; drawn,
  // or found to change nothing), frames drawn and display frames looked at,
  // and how many had been looked at when the newest message came and when
  // the last frame was drawn.
  const times = { messages: 0, frames: 0, looks: 0, received: 0, drawn: 0, latencies: [], receivedAtLook: 0,
                  drawnAtLook: 0 };
  window.panelTimes = times;
  let drawnMessage = 0;
  let connected = false;
  let lastHeard = 0;
  let frameAsked = false;
  let limitsTick = 0;
  let brightness = 1;

  function now() {
    return performance.timeOrigin + performance.now();
  }

  // The panel: the largest size with its proportions that fits the window,
  // centred; the other layouts: the whole window. The drawing buffer has the
  // screen's own pixels.
  function fitToWindow() {
    const panel = Module._PageLayoutAt(window.innerWidth, window.innerHeight) === PANEL_LAYOUT;
    const scale = Math.min(window.innerWidth / PANEL_WIDTH, window.innerHeight / PANEL_HEIGHT);
    const width = panel ? PANEL_WIDTH * scale : window.innerWidth;
    const height = panel ? PANEL_HEIGHT * scale : window.innerHeight;
    canvas.style.width = width + "px";
    canvas.style.height = height + "px";
    const ratio = window.devicePixelRatio || 1;
    // On whole screen pixels: the panel's pixels then fall on the screen's.
    canvas.style.left = Math.round((window.innerWidth - width) / 2 * ratio) / ratio + "px";
    canvas.style.top = Math.round((window.innerHeight - height) / 2 * ratio) / ratio + "px";
    const pixelsWide = Math.max(1, Math.round(width * ratio));
    const pixelsHigh = Math.max(1, Math.round(height * ratio));
    if (canvas.width !== pixelsWide || canvas.height !== pixelsHigh) {
      canvas.width = pixelsWide;
      canvas.height = pixelsHigh;
    }
    Module._ResizePage(canvas.width, canvas.height);
    askForFrame();
  }

  // Something the picture depends on changed: the display's next frame looks.
  function askForFrame() {
    if (frameAsked) return;
    frameAsked = true;
    window.requestAnimationFrame(drawFrame);
  }

  function drawFrame() {
    frameAsked = false;
    times.looks++;
    Module.HEAPF64.set(readings, Module._PageReadings() / 8);
    Module._SetPageConnected(connected);
    if (Module._DrawPageFrame()) {
      times.frames++;
      times.drawnAtLook = times.looks;
    }
    if (drawnMessage !== times.messages) {
      drawnMessage = times.messages;
      times.drawn = now();
      if (times.latencies.length < 10000) times.latencies.push(times.drawn - times.received);
    }
  }

  // The aircraft's limits as engine-sim sends them (an empty text: none).
  // While there are any, a readout may flash or change colour as time goes:
  // the picture is looked at four times a second.
  function setLimits(text) {
    const bytes = new TextEncoder().encode(text).subarray(0, LIMITS_BYTES);
    Module.HEAPU8.set(bytes, Module._PageLimitsText());
    const known = Module._SetPageLimits(bytes.length);
    clearInterval(limitsTick);
    limitsTick = known ? setInterval(askForFrame, LIMITS_TICK_MS) : 0;
    askForFrame();
  }

  // The zeros count as news, for the time until they are drawn.
  function showZeros() {
    readings.fill(0);
    times.messages++;
    times.received = now();
    askForFrame();
  }

  function connect() {
    const scheme = location.protocol === "https:" ? "wss:" : "ws:";
    const socket = new WebSocket(scheme + "//" + location.host + "/live");
    socket.binaryType = "arraybuffer";
    const giveUp = setTimeout(() => socket.close(), OPEN_LIMIT_MS);
    let watch = 0;
    // Forgets this connection at once: a dead one may take minutes to close.
    const drop = () => {
      clearTimeout(giveUp);
      clearInterval(watch);
      socket.onmessage = socket.onclose = null;
      socket.close();
      const was = connected;
      connected = false;
      if (was) showZeros();
      setTimeout(connect, RETRY_MS);
    };
    socket.onopen = () => {
      clearTimeout(giveUp);
      connected = true;
      askForFrame();
      lastHeard = now();
      watch = setInterval(() => {
        if (now() - lastHeard > SILENCE_LIMIT_MS) drop();
      }, 250);
    };
    socket.onmessage = (event) => {
      lastHeard = now();
      if (typeof event.data === "string") {
        setLimits(event.data);
        return;
      }
      if (!(event.data instanceof ArrayBuffer) || event.data.byteLength !== MESSAGE_BYTES) return;
      const view = new DataView(event.data);
      for (let i = 0; i < READING_COUNT; i++) readings[i] = view.getFloat64(i * 8, true);
      times.messages++;
      times.received = now();
      times.receivedAtLook = times.looks;
      askForFrame();
    };
    socket.onclose = drop;
  }

  // The browser offers the lock only to pages shown from https or localhost,
  // and drops it whenever the page is hidden.
  async function keepScreenAwake() {
    if (!("wakeLock" in navigator) || document.visibilityState !== "visible") return;
    try {
      await navigator.wakeLock.request("screen");
    } catch (error) {
      // Refused (battery saver, say): the screen sleeps as the device decides.
    }
  }

  // A tap asks for full screen where the browser offers it. Pointer events,
  // since the GL window layer takes the touches and so no click follows a tap.
  function requestFullScreen() {
    const element = document.documentElement;
    if (!document.fullscreenElement && element.requestFullscreen) element.requestFullscreen().catch(() => {});
  }

  // Says so on the page instead of leaving it black.
  function showText(id) {
    canvas.hidden = true;
    document.getElementById(id).hidden = false;
  }

  // ?layout= and ?dials= to the panel program; false for a name in ?dials=
  // it does not know (or none), which the page then lists.
  function askForLayout(query) {
    const dials = query.get("dials");
    if (dials !== null) {
      const numbers = dials.split(",").map((name) => DIAL_NAMES.indexOf(name.trim().toLowerCase()));
      if (numbers.length > DIAL_NAMES.length || numbers.some((n) => n < 0)) return false;
      Module.HEAP32.set(numbers, Module._PageDials() / 4);
      Module._SetPageLayout(3, numbers.length);
      return true;
    }
    Module._SetPageLayout(LAYOUTS[query.get("layout")] || 0, 0);
    return true;
  }

  // Local storage may be refused (private browsing): then nothing is kept.
  function stored() {
    try {
      return Number(window.localStorage.getItem(BRIGHTNESS_KEY));
    } catch (error) {
      return NaN;
    }
  }

  function setBrightness(value, keep) {
    brightness = Math.min(1, Math.max(LEAST_BRIGHTNESS, value));
    Module._SetPageBrightness(brightness);
    if (keep) {
      try {
        window.localStorage.setItem(BRIGHTNESS_KEY, String(brightness));
      } catch (error) {
        // Not kept: the next visit starts at full brightness.
      }
    }
    askForFrame();
  }

  // ?dim= wins over what this device last chose; neither: full brightness.
  function startBrightness(query) {
    const asked = query.get("dim") === null ? NaN : Number(query.get("dim"));
    const kept = stored();
    setBrightness(Number.isFinite(asked) ? asked : kept > 0 ? kept : 1, false);
  }

  // The next step below the brightness now, after the last the first.
  function stepBrightness() {
    const next = BRIGHTNESS_STEPS.find((step) => step < brightness - 1e-6);
    setBrightness(next === undefined ? BRIGHTNESS_STEPS[0] : next, true);
  }

  // A press held still for LONG_PRESS_MS steps the brightness; that press's
  // release then asks for nothing else.
  function watchLongPresses() {
    let timer = 0;
    let at = null;
    let stepped = false;
    const cancel = () => {
      clearTimeout(timer);
      at = null;
    };
    canvas.addEventListener("pointerdown", (event) => {
      cancel();
      stepped = false;
      at = [event.clientX, event.clientY];
      timer = setTimeout(() => {
        at = null;
        stepped = true;
        stepBrightness();
      }, LONG_PRESS_MS);
    });
    canvas.addEventListener("pointermove", (event) => {
      if (at && Math.hypot(event.clientX - at[0], event.clientY - at[1]) > LONG_PRESS_SLOP_PX) cancel();
    });
    canvas.addEventListener("pointercancel", cancel);
    // A held touch is the brightness step here, not the browser's menu.
    canvas.addEventListener("contextmenu", (event) => event.preventDefault());
    canvas.addEventListener("pointerup", () => {
      cancel();
      if (!stepped) requestFullScreen();
    });
  }

  // For tests: the dial views last drawn (none for the panel): each dial's
  // name, target [x, y, size] on the canvas, and the native panel's
  // [width, height] and the [x, y] of the square of it shown there.
  function panelPlan() {
    const at = Module._PagePlan() / 4;
    const heap = Module.HEAP32;
    if (!at) return [];
    return Array.from({ length: heap[at] }, (_, i) => {
      const view = heap.subarray(at + 1 + i * 8, at + 9 + i * 8);
      return { dial: DIAL_NAMES[view[0]], target: [view[1], view[2], view[3]], source: [view[4], view[5]],
               panel: [view[6], view[7]] };
    });
  }

  // The fields of one CSV line, a field in double quotes holding "" for ".
  function csvFields(line) {
    const fields = [];
    let at = 0;
    while (at <= line.length) {
      if (line[at] === '"') {
        let field = "";
        at += 1;
        while (at < line.length) {
          if (line[at] === '"' && line[at + 1] === '"') {
            field += '"';
            at += 2;
          } else if (line[at] === '"') {
            at += 1;
            break;
          } else {
            field += line[at];
            at += 1;
          }
        }
        fields.push(field);
        at = line.indexOf(",", at) < 0 ? line.length + 1 : line.indexOf(",", at) + 1;
      } else {
        const comma = line.indexOf(",", at);
        const end = comma < 0 ? line.length : comma;
        fields.push(line.slice(at, end));
        at = end + 1;
      }
    }
    return fields;
  }

  // The list's rows, newest first; the texts go in as text, never as markup.
  function showExceedances(csv) {
    const rows = csv.split("\n").slice(1).filter((line) => line.length > 0).reverse();
    const body = document.getElementById("exceedance-rows");
    body.replaceChildren(...rows.map((line) => {
      const row = document.createElement("tr");
      for (const field of csvFields(line).slice(0, EXCEEDANCE_HEADINGS.length)) {
        const cell = document.createElement("td");
        cell.textContent = field;
        row.appendChild(cell);
      }
      return row;
    }));
    document.getElementById("no-exceedances").hidden = rows.length > 0;
  }

  function listExceedances() {
    canvas.hidden = true;
    document.getElementById("exceedances").hidden = false;
    const headings = document.getElementById("exceedance-headings");
    headings.replaceChildren(...EXCEEDANCE_HEADINGS.map((text) => {
      const cell = document.createElement("th");
      cell.textContent = text;
      return cell;
    }));
    const read = () => {
      fetch("exceedances.csv", { cache: "no-store" })
        .then((response) => (response.ok ? response.text() : Promise.reject(new Error(response.status))))
        .then(showExceedances)
        .catch(() => {});
    };
    read();
    setInterval(read, EXCEEDANCES_MS);
  }

  const listing = new URLSearchParams(location.search).has("exceedances");
  if (listing) listExceedances();

  function start() {
    window.panelPlan = panelPlan;
    if (listing) return;
    document.getElementById("dial-names").textContent = DIAL_NAMES.join(", ");
    if (!Module._PageCanDraw()) {
      showText("cannot-draw");
      return;
    }
    const query = new URLSearchParams(location.search);
    if (!askForLayout(query)) {
      showText("unknown-dials");
      return;
    }
    startBrightness(query);
    fitToWindow();
    window.addEventListener("resize", fitToWindow);
    document.addEventListener("visibilitychange", keepScreenAwake);
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState !== "visible") return;
      Module._ForgetShownFrame();
      askForFrame();
    });
    watchLongPresses();
    keepScreenAwake();
    connect();
  }

  // The panel program runs main, then start.
  window.Module = { canvas: canvas, postRun: [start] };
})();
