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
import { History } from '../panels/history.js';
import { LabControls } from '../panels/lab.js';
import { RerunStdin, SharedStdin } from '../common/stdin.js';
import { Terminal } from '../panels/terminal.js';

const PROGRAMS = ['ring-demo', 'ring-removal-demo', 'ring-lab'];
// What each program does, and what to do with it, as the page first says.
const ABOUT = {
  'ring-demo':
    'ring-demo builds a ring of ten nodes, prints it both ways, and asks for k: type a number and press Enter. Then step through the run under the picture to see each pointer as the program\'s memory holds it.',
  'ring-removal-demo':
    'ring-removal-demo removes the ring\'s nodes one at a time and pauses after each: press a key and Enter to go on. Step back under the picture to watch each removal rewrite two pointers.',
  'ring-lab':
    'ring-lab lets you build a ring and break it: type help at lab> for its commands, or choose a node in the picture. Step back under the picture to see what each command did to memory.',
};
const PAUSE = 'ok (hit any key and enter) ?';
const LAB_PROMPT = 'lab> ';
const RETRY = 'Reload the page to try again; if it fails again, the site needs a fresh build of';

const query = new URLSearchParams(location.search);
const asked = query.get('program');
// A program of the site's other than the three is one a test serves; a
// name of another form names none.
const program = asked === null ? PROGRAMS[0] : /^[a-z][a-z0-9-]*$/.test(asked) ? asked : null;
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
// Set when the query names no program the site has.
let unknown = false;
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
      history?.now();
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
  if (phase === 'loading') {
    return `Loading ${program}…`;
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
  if (program === null) return;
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
  // At the lab's prompt a key would be taken for a command.
  answerButton.disabled = phase !== 'running' || stdin.ended ||
    (lab !== null && labStands(waiting) !== 'pause');
  // A live region may announce a text put back unchanged.
  const text = said();
  if (status.textContent !== text) {
    status.replaceChildren(...(unknown ? withPrograms(text) : [text]));
  }
}

// The text, its names of the programs made links to them.
function withPrograms(text) {
  return text.split(new RegExp(`(${PROGRAMS.join('|')})(?=[,. ])`)).map((piece, i) => {
    if (i % 2 === 0) return piece;
    const link = document.createElement('a');
    link.href = `?program=${piece}`;
    link.textContent = piece;
    return link;
  });
}

function noSuchProgram(name) {
  unknown = true;
  const [last, ...others] = [...PROGRAMS].reverse();
  fail(`There is no program named ${JSON.stringify(name)} here. Choose ${others.reverse().join(', ')} or ${last}.`);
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
  if (data.type === 'batch') {
    for (const message of data.messages) heard({ data: message });
  } else if (data.type === 'stdout' || data.type === 'stderr') {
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
    fail(data.started
      ? `${program} stopped with an error: ${data.message}. Reload the page to run it again.`
      : `${program} could not be started: ${data.message} (in ${program}.wasm). ${RETRY} ${program}.wasm.`);
  } else {
    stdin.heard(data);
  }
}

// The worker is started while the program loads, so that its modules load
// meanwhile.
function startWorker() {
  worker = new Worker(new URL('worker.js', import.meta.url), { type: 'module' });
  worker.onmessage = heard;
  worker.onerror = (event) => {
    event.preventDefault();
    fail(`${program} could not be started: its worker failed to load${event.message ? ` (${event.message})` : ''}. ${RETRY} worker.js and the modules it imports.`);
  };
}

// A run that stopped for input has returned in its worker, which takes the
// next.
function run(input) {
  runBytes = 0;
  if (worker === null) startWorker();
  worker.postMessage({ name: program, module, table, known: history.steps.length, ...input });
}

// Fails with the file's name in the message, and its status if any.
async function fetchFile(name) {
  let response;
  try {
    response = await fetch(name);
  } catch (error) {
    throw Object.assign(new Error(`${name} could not be fetched (${error.message})`), { file: name });
  }
  if (!response.ok) {
    throw Object.assign(new Error(`${name} answered ${response.status} ${response.statusText}`.trim()), {
      file: name,
      status: response.status,
    });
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
    ran: byId('ran'),
    printed: byId('printed'),
    source: byId('source'),
    stack: byId('stack'),
    functions: table.functions,
    transcript: () => terminal.text,
    reached: (end) => terminal.dimAfter(end),
    drawn: (step, live, layout) => {
      lab?.show(step, live, layout);
      permalink();
    },
  });
  return wasm.arrayBuffer();
}

async function open() {
  if (program === null) {
    byId('about').textContent = 'Choose one of the programs above.';
    noSuchProgram(asked);
    return;
  }
  byId('about').textContent = ABOUT[program] ?? `${program} runs here as the others do.`;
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
  startWorker();
  let bytes;
  try {
    bytes = await fetchProgram();
  } catch (error) {
    if (error.status === 404 && !PROGRAMS.includes(program)) {
      noSuchProgram(program);
    } else {
      fail(`${program} could not be loaded: ${error.message}. ${RETRY} ${error.file ?? program}.`);
    }
    return;
  }
  try {
    module = await WebAssembly.compile(bytes);
  } catch (error) {
    fail(`${program} could not be started: ${error.message} (in ${program}.wasm). ${RETRY} ${program}.wasm.`);
    return;
  }
  if (phase === 'failed') return;
  phase = 'running';
  stdin.start();
  update();
}

open();
