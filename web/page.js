// The page's terminal: what the program writes and what is typed, echoed as
// a terminal echoes it, in #transcript; a typed line goes to the program's
// standard input when Enter ends it, and any key answers a pause. The
// program runs in a worker (worker.js).
import { SharedInputWriter } from './input.js';
import { drawRing, RingReader } from './ring-picture.js';

const PROGRAMS = ['ring-demo', 'ring-removal-demo'];
const PAUSE = 'ok (hit any key and enter) ?';
const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock', 'Fn']);

const asked = new URLSearchParams(location.search).get('program');
const program = PROGRAMS.includes(asked) ? asked : PROGRAMS[0];
const transcript = document.getElementById('transcript');
const status = document.getElementById('status');
const answerButton = document.getElementById('answer');
const picture = document.getElementById('ring');
const encoder = new TextEncoder();
const reader = new RingReader((ring) => drawRing(picture, ring));

// Cross-origin isolated, a read waits in the worker on shared memory;
// otherwise every read past the lines typed so far ends the run, and the
// next line runs the program again from the start with all of them. Both
// programs write the same for the same input, so only output beyond what is
// already shown is new.
const isolated = globalThis.crossOriginIsolated === true;
const shared = isolated ? new SharedInputWriter() : null;
const typed = [];
let module = null;
let worker = null;
let given = 0;
let shownBytes = 0;
let runBytes = 0;
let pending = '';
let pausesShown = 0;
let pausesAnswered = 0;
let ended = false;

function show(text) {
  transcript.textContent += text;
  transcript.scrollTop = transcript.scrollHeight;
}

function setState() {
  const atPause = !ended && pausesShown > pausesAnswered;
  answerButton.disabled = !atPause;
  document.body.dataset.state = ended ? 'ended' : atPause ? 'pause' : 'running';
}

function output(bytes) {
  const fresh = bytes.subarray(Math.max(0, shownBytes - runBytes));
  runBytes += bytes.length;
  if (fresh.length === 0) {
    return;
  }
  shownBytes += fresh.length;
  const text = new TextDecoder().decode(fresh);
  show(text);
  reader.feed(text);
  pausesShown += text.split(PAUSE).length - 1;
  setState();
}

function exited(statusCode) {
  ended = true;
  status.textContent = `${program} exited with status ${statusCode}`;
  setState();
}

function start() {
  worker = new Worker(new URL('worker.js', import.meta.url), { type: 'module' });
  runBytes = 0;
  given = typed.length;
  worker.onmessage = ({ data }) => {
    if (data.type === 'stdout' || data.type === 'stderr') {
      output(data.bytes);
    } else if (data.type === 'exit') {
      exited(data.status);
    } else if (data.type === 'needs-input') {
      worker.terminate();
      worker = null;
      if (typed.length > given) {
        start();
      }
    } else {
      console.error(`${program}: ${data.message}`);
      exited('unknown: it stopped with an error');
    }
  };
  const bytes = new Uint8Array(typed.flatMap((line) => [...line]));
  worker.postMessage({ name: program, module, shared: shared?.buffer, typed: bytes });
}

function send(text) {
  const bytes = encoder.encode(text);
  if (shared) {
    shared.write(bytes);
    return;
  }
  typed.push(bytes);
  // A run still going will read it; one that stopped for input starts again.
  if (worker === null && module !== null && !ended) {
    start();
  }
}

function answerPause(key) {
  pausesAnswered += 1;
  setState();
  show(`${key}\n`);
  send(`${key}\n`);
}

function onKey(event) {
  if (ended || event.ctrlKey || event.metaKey || event.altKey || MODIFIERS.has(event.key)) {
    return;
  }
  event.preventDefault();
  const visible = event.key.length === 1 && event.key.trim() !== '';
  if (pausesShown > pausesAnswered && pending === '') {
    answerPause(visible ? event.key : 'y');
  } else if (event.key === 'Enter') {
    show('\n');
    send(`${pending}\n`);
    pending = '';
  } else if (event.key === 'Backspace') {
    if (pending !== '' && transcript.textContent.endsWith(pending.slice(-1))) {
      transcript.textContent = transcript.textContent.slice(0, -1);
    }
    pending = pending.slice(0, -1);
  } else if (event.key.length === 1) {
    pending += event.key;
    show(event.key);
  }
}

async function load() {
  document.querySelectorAll('nav a').forEach((a) => {
    if (a.dataset.program === program) {
      a.setAttribute('aria-current', 'page');
    }
  });
  document.title = `${program} in the browser`;
  document.getElementById('mode').textContent = isolated
    ? 'Cross-origin isolated: a read waits for what you type.'
    : 'Not cross-origin isolated: each line typed runs the program again from the start with every line so far.';
  document.addEventListener('keydown', onKey);
  answerButton.addEventListener('click', () => {
    answerPause('y');
    document.getElementById('terminal').focus();
  });
  document.getElementById('terminal').focus();
  setState();
  const response = await fetch(`${program}.wasm`);
  module = await WebAssembly.compile(await response.arrayBuffer());
  start();
}

load();
