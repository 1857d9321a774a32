// The page: one of the three programs run in a worker (worker.js), with a
// terminal (terminal.js) for its standard input (stdin.js) and output, the
// ring drawn from its memory step by step (history.js), ring-lab's controls
// (lab.js), and #status saying how the run goes. document.body.dataset.state
// is "loading", "running", "waiting" (a read waits for a line), "ended" or
// "failed".
//
// The query names the program; input holds lines to type, one by one, each
// when the program waits for a line; end, that input then ends; and step,
// the step to show once they are read. #permalink is the query of the
// state shown.
import { History } from './history.js';
import { LabControls } from './lab.js';
import { RerunStdin, SharedStdin } from './stdin.js';
import { Terminal } from './terminal.js';

const PROGRAMS = ['ring-demo', 'ring-removal-demo', 'ring-lab'];
const PAUSE = 'ok (hit any key and enter) ?';
const LAB_PROMPT = 'lab> ';

const query = new URLSearchParams(location.search);
const asked = query.get('program');
// A program of the site's other than the three is one a test serves.
const program = PROGRAMS.includes(asked) || /^[a-z][a-z0-9-]*$/.test(asked ?? '') ? asked : PROGRAMS[0];
const toType = query.has('input') ? query.get('input').split('\n') : [];
let endToCome = query.has('end');
let stepToShow = /^[1-9][0-9]*$/.test(query.get('step') ?? '') ? Number(query.get('step')) : null;
const byId = (id) => document.getElementById(id);
const status = byId('status');
const answerButton = byId('answer');
const encoder = new TextEncoder();
const decoder = new TextDecoder();

let module = null;
let table = null;
let history = null;
let worker = null;
let phase = 'loading';
let problem = '';
let exitStatus = null;
let shownBytes = 0;
let runBytes = 0;
// The end of what the program wrote, for its prompt; every piece sent.
let tail = '';
const sent = [];
let lab = null;

const isolated = globalThis.crossOriginIsolated === true;
const stdin = new (isolated ? SharedStdin : RerunStdin)({ run, changed: update });
const terminal = new Terminal(
  { screen: byId('screen'), transcript: byId('transcript'), field: byId('line') },
  {
    line: (text) => {
      sent.push(text);
      stdin.send(encoder.encode(text));
    },
    end: endInput,
  },
);

function endInput() {
  terminal.close();
  stdin.end();
}

function said() {
  if (phase === 'failed') {
    return problem;
  }
  if (phase === 'ended') {
    return `${program} exited with status ${exitStatus}`;
  }
  if (stdin.unsent > 0) {
    return `The input buffer is full: ${stdin.unsent} bytes typed wait for ${program} to read.`;
  }
  return stdin.ended ? `Input to ${program} has ended.` : '';
}

// What the URL gave is typed a line at a time, as the program waits.
function typeGiven(waiting) {
  if (!waiting) return;
  if (toType.length > 0) {
    terminal.enter(toType.shift());
  } else if (endToCome) {
    endToCome = false;
    endInput();
  }
}

function permalink() {
  const link = new URLSearchParams({ program });
  const lines = [...sent.map((text) => text.replace(/\n$/, '')), ...toType];
  if (lines.length > 0) link.set('input', lines.join('\n'));
  if (stdin.ended || endToCome) link.set('end', '1');
  const step = stepToShow ?? (history && !history.live ? history.shown + 1 : null);
  if (step !== null) link.set('step', String(step));
  byId('permalink').href = `?${link}`;
}

// Where the lab stands, for its controls: waiting is true once it waits
// for a line and nothing given is left to type.
function labStands(waiting) {
  if (phase !== 'running') return 'ended';
  if (waiting && tail.endsWith(LAB_PROMPT)) return 'ready';
  return waiting && tail.endsWith(PAUSE) ? 'pause' : 'busy';
}

function update() {
  history?.settle();
  const waiting = phase === 'running' && stdin.waiting;
  typeGiven(waiting);
  const settled = toType.length === 0 && !endToCome && (phase === 'ended' || (phase === 'running' && stdin.waiting));
  if (settled && stepToShow !== null) {
    const step = stepToShow;
    stepToShow = null;
    history.go(step - 1);
  }
  lab?.stand(labStands(settled && stdin.waiting));
  permalink();
  document.body.dataset.state = phase === 'running' && stdin.waiting ? 'waiting' : phase;
  answerButton.disabled = phase !== 'running' || stdin.ended;
  // A live region may announce a text put back unchanged.
  const text = said();
  if (status.textContent !== text) {
    status.textContent = text;
  }
}

function fail(what) {
  phase = 'failed';
  problem = what;
  worker?.terminate();
  worker = null;
  terminal.close();
  update();
}

function output(bytes) {
  const fresh = bytes.subarray(Math.max(0, shownBytes - runBytes));
  runBytes += bytes.length;
  if (fresh.length === 0) {
    return;
  }
  shownBytes += fresh.length;
  const text = decoder.decode(fresh, { stream: true });
  tail = (tail + text).slice(-PAUSE.length);
  terminal.write(text);
  if (text.includes(PAUSE)) {
    answerButton.hidden = false;
  }
}

function heard({ data }) {
  if (data.type === 'stdout' || data.type === 'stderr') {
    output(data.bytes);
  } else if (data.type === 'exit') {
    phase = 'ended';
    exitStatus = data.status;
    worker.terminate();
    worker = null;
    terminal.close();
    update();
  } else if (data.type === 'trace') {
    history.record(data.index, data.step);
  } else if (data.type === 'error') {
    fail(`${program} ${data.started ? 'stopped with an error' : 'could not be started'}: ${data.message}.`);
  } else {
    stdin.heard(data);
  }
}

// A run that stopped for input has returned in its worker, which takes the
// next.
function run(input) {
  runBytes = 0;
  if (worker === null) {
    worker = new Worker(new URL('worker.js', import.meta.url), { type: 'module' });
    worker.onmessage = heard;
    worker.onerror = (event) => {
      event.preventDefault();
      fail(`${program} could not be started: its worker failed to load${event.message ? ` (${event.message})` : ''}.`);
    };
  }
  worker.postMessage({ name: program, module, table, known: history.steps.length, ...input });
}

async function fetchFile(name) {
  const response = await fetch(name);
  if (!response.ok) {
    throw new Error(`${name} answered ${response.status} ${response.statusText}`.trim());
  }
  return response;
}

// The program, traced, and what the build learnt of its code.
async function fetchProgram() {
  const [wasm, trace] = await Promise.all([fetchFile(`${program}.wasm`), fetchFile(`${program}.trace.json`)]);
  table = await trace.json();
  history = new History({
    picture: byId('ring'),
    controls: byId('history'),
    narration: byId('narration'),
    printed: byId('printed'),
    source: byId('source'),
    stack: byId('stack'),
    functions: table.functions,
    drawn: (step, live, layout) => {
      lab?.show(step, live, layout);
      permalink();
    },
  });
  return wasm.arrayBuffer();
}

async function open() {
  document.querySelectorAll('nav a').forEach((a) => {
    if (a.dataset.program === program) {
      a.setAttribute('aria-current', 'page');
    }
  });
  document.title = `${program} in the browser`;
  byId('transcript').setAttribute('aria-label', `${program}: output and the lines typed`);
  byId('line-label').textContent = `Line typed to ${program}`;
  if (program === 'ring-lab') {
    document.querySelector('h1').textContent = 'A ring of your own';
    lab = new LabControls(
      {
        overlay: byId('node-buttons'),
        menu: byId('node-menu'),
        maker: byId('new-ring'),
        note: byId('lab-note'),
        said: byId('lab-said'),
        fallback: byId('line'),
      },
      (line) => terminal.enter(line),
    );
  }
  byId('mode').textContent = isolated
    ? 'Cross-origin isolated: a read waits for what you type.'
    : 'Not cross-origin isolated: each line typed runs the program again from the start with every line so far.';
  answerButton.addEventListener('click', () => terminal.type('y\n'));
  byId('line').focus();
  update();
  let bytes;
  try {
    bytes = await fetchProgram();
  } catch (error) {
    fail(`${program} could not be loaded: ${error.message}.`);
    return;
  }
  try {
    module = await WebAssembly.compile(bytes);
  } catch (error) {
    fail(`${program} could not be started: ${error.message}.`);
    return;
  }
  phase = 'running';
  stdin.start();
  update();
}

open();
