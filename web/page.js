// The page's own script. The panel program (panel.js, the panel's drawing
// code in WebAssembly) draws; this script gives it the live readings from
// engine-sim's WebSocket, a frame at the display's rate, the window's size
// with the panel's proportions kept, and keeps the screen awake. Its names stay
// inside one function: the panel program's script shares the page's globals.
(function () {
  "use strict";

  const PANEL_WIDTH = 400;
  const PANEL_HEIGHT = 800;
  // One message: the ten readings as little-endian doubles, in the panel's order.
  const READING_COUNT = 10;
  const MESSAGE_BYTES = READING_COUNT * 8;
  const RETRY_MS = 1000;
  // A connection attempt that has not opened by then is given up and retried.
  const OPEN_LIMIT_MS = 3000;
  // engine-sim sends the readings at least once a second: a connection
  // silent for longer is dead (power or Wi-Fi lost beyond the tablet), even
  // when the browser has not noticed.
  const SILENCE_LIMIT_MS = 2500;

  const canvas = document.getElementById("panel");
  // The readings the next frame draws: all zeros while there is no connection.
  const readings = new Float64Array(READING_COUNT);
  // For tests and measurements: when the newest message came and when
  // the first frame that drew it was done (ms since the epoch), and counts.
  const times = { messages: 0, frames: 0, received: 0, drawn: 0, latencies: [] };
  window.panelTimes = times;
  let drawnMessage = 0;
  let connected = false;
  let lastHeard = 0;

  function now() {
    return performance.timeOrigin + performance.now();
  }

  // The largest size with the panel's proportions that fits the window, centred;
  // the drawing buffer has the screen's own pixels.
  function fitToWindow() {
    const scale = Math.min(window.innerWidth / PANEL_WIDTH, window.innerHeight / PANEL_HEIGHT);
    const width = PANEL_WIDTH * scale;
    const height = PANEL_HEIGHT * scale;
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
  }

  function drawFrame() {
    const heap = Module.HEAPF64;
    heap.set(readings, Module._PageReadings() / 8);
    Module._DrawPageFrame();
    times.frames++;
    if (drawnMessage !== times.messages) {
      drawnMessage = times.messages;
      times.drawn = now();
      if (times.latencies.length < 10000) times.latencies.push(times.drawn - times.received);
    }
    window.requestAnimationFrame(drawFrame);
  }

  // The zeros count as news, for the time until they are drawn.
  function showZeros() {
    readings.fill(0);
    times.messages++;
    times.received = now();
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
      if (connected) showZeros();
      connected = false;
      setTimeout(connect, RETRY_MS);
    };
    socket.onopen = () => {
      clearTimeout(giveUp);
      connected = true;
      lastHeard = now();
      watch = setInterval(() => {
        if (now() - lastHeard > SILENCE_LIMIT_MS) drop();
      }, 250);
    };
    socket.onmessage = (event) => {
      lastHeard = now();
      if (!(event.data instanceof ArrayBuffer) || event.data.byteLength !== MESSAGE_BYTES) return;
      const view = new DataView(event.data);
      for (let i = 0; i < READING_COUNT; i++) readings[i] = view.getFloat64(i * 8, true);
      times.messages++;
      times.received = now();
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
  function showCannotDraw() {
    canvas.hidden = true;
    document.getElementById("cannot-draw").hidden = false;
  }

  function start() {
    if (!Module._PageCanDraw()) {
      showCannotDraw();
      return;
    }
    fitToWindow();
    window.addEventListener("resize", fitToWindow);
    document.addEventListener("visibilitychange", keepScreenAwake);
    canvas.addEventListener("pointerup", requestFullScreen);
    keepScreenAwake();
    connect();
    window.requestAnimationFrame(drawFrame);
  }

  // The panel program runs main, then start.
  window.Module = { canvas: canvas, postRun: [start] };
})();
