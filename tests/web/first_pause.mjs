// How long the removal demo takes from the page's navigation to its first
// pause, every step to it recorded and drawn; run by hand, not by ctest:
//   RING_WEB=build/wasi/web RING_NPM_DIR=build/wasi/npm node tests/web/first_pause.mjs [ROUNDS]
// CHROMIUM names the browser if not /usr/bin/chromium. With RING_CGROUP
// naming a cgroup's directory (v1 or v2), chromium is started in it, with
// every process it starts: so a cgroup whose quota is one CPU's worth
// holds it to that, as a phone's processor would. Each round opens the
// page afresh, in both serving modes; the median of each is printed.
import { chmodSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { cpus, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { serve } from '../../web/serve.mjs';

const require = createRequire(join(resolve(process.env.RING_NPM_DIR), 'index.js'));
const { chromium } = require('playwright-core');

const rounds = Number(process.argv[2] ?? 5);
const browserPath = process.env.CHROMIUM ?? '/usr/bin/chromium';
const cgroup = process.env.RING_CGROUP;

// A launcher that joins the cgroup, then becomes chromium.
const scratch = mkdtempSync(join(tmpdir(), 'first-pause-'));
let executablePath = browserPath;
if (cgroup) {
  executablePath = join(scratch, 'chromium');
  writeFileSync(executablePath, `#!/bin/sh\necho $$ > '${cgroup}/cgroup.procs' || exit 1\nexec '${browserPath}' "$@"\n`);
  chmodSync(executablePath, 0o755);
}

// The time from navigation to the first wait for a line, as the page
// reports it, with the step then drawn.
async function firstPause(browser, server) {
  const page = await browser.newPage();
  let paused;
  const seen = new Promise((done) => {
    paused = done;
  });
  await page.exposeFunction('paused', (at, step) => paused({ at, step }));
  await page.addInitScript(() => {
    new MutationObserver((_changes, observer) => {
      if (document.body?.dataset.state !== 'waiting') return;
      observer.disconnect();
      window.paused(performance.now(), Number(document.getElementById('ring').dataset.step));
    }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-state'] });
  });
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html?program=ring-removal-demo`);
  const result = await seen;
  await page.close();
  return result;
}

const median = (all) => [...all].sort((a, b) => a - b)[Math.floor(all.length / 2)];

const browser = await chromium.launch({
  executablePath,
  args: process.getuid?.() === 0 ? ['--no-sandbox'] : [],
});
for (const isolation of [true, false]) {
  const server = await serve({ root: process.env.RING_WEB, port: 0, isolation });
  const times = [];
  for (let round = 0; round < rounds; ++round) {
    const { at, step } = await firstPause(browser, server);
    times.push(at);
    console.log(`  ${isolation ? 'isolated' : 'not isolated'}, round ${round + 1}: ${at.toFixed(0)} ms, step ${step + 1} drawn`);
  }
  console.log(`${isolation ? 'cross-origin isolated' : 'not isolated'}: median ${median(times).toFixed(0)} ms`);
  server.close();
}
const version = browser.version();
await browser.close();
rmSync(scratch, { recursive: true, force: true });

const model = readFileSync('/proc/cpuinfo', 'utf8').match(/^model name\s*:\s*(.*)$/m)?.[1] ?? cpus()[0]?.model;
console.log(`${model}, ${cpus().length} cores, chromium ${version}${cgroup ? `, in ${cgroup}` : ''}`);
