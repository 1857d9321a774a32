// How long ring-lab on the page takes from a command's Enter to the picture
// of what it did, on a ring of 64 nodes, served both ways; run by hand, not
// by ctest:
//   RING_WEB=build/wasi/web RING_NPM_DIR=build/wasi/npm node tests/web/lab_latency.mjs [ROUNDS]
// CHROMIUM names the browser if not /usr/bin/chromium. Each round opens the
// page afresh and types the same session; every command's time is printed,
// then the median and the most of each serving mode, and the machine.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { cpus } from 'node:os';
import { join, resolve } from 'node:path';

import { serve } from '../../web/serve.mjs';

const require = createRequire(join(resolve(process.env.RING_NPM_DIR), 'index.js'));
const { chromium } = require('playwright-core');

const rounds = Number(process.argv[2] ?? 3);
const values = Array.from({ length: 64 }, (_, i) => i * 3).join(' ');
// A session of twenty commands; the ones after new act on its 64 nodes.
const SESSION = [
  `new ${values}`, 'next 3 5', 'prev 10 null', 'print', 'nodes', 'next 3 4', 'prev 10 9', 'print', 'remove 20', 'y',
  'print', 'head 30', 'print', 'next 40 41', 'nodes', 'prev 50 49', 'print', 'remove 60', 'y', 'print',
];

// Until the lab waits for a line again: at its prompt, or at a pause.
const settled = (page) => page.waitForFunction(() => document.body.dataset.state === 'waiting' &&
  /(lab> |\?)$/.test(document.getElementById('transcript').textContent));

async function session(browser, server) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 1000 } });
  // The time of each Enter, and of the last picture drawn after it.
  await page.addInitScript(() => {
    document.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') window.entered = performance.now();
    }, true);
    document.addEventListener('DOMContentLoaded', () => {
      new MutationObserver(() => {
        window.drawn = performance.now();
      }).observe(document.getElementById('ring'), { attributes: true, attributeFilter: ['data-step'] });
    });
  });
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html?program=ring-lab`);
  await settled(page);
  const times = [];
  for (const command of SESSION) {
    await page.locator('#line').focus();
    await page.keyboard.type(command);
    const before = await page.locator('#transcript').textContent();
    await page.keyboard.press('Enter');
    await page.waitForFunction((length) => document.getElementById('transcript').textContent.length > length, before.length);
    await settled(page);
    times.push(await page.evaluate(() => window.drawn - window.entered));
  }
  await page.close();
  return times;
}

const median = (all) => {
  const sorted = [...all].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  args: process.getuid?.() === 0 ? ['--no-sandbox'] : [],
});
for (const isolation of [true, false]) {
  const server = await serve({ root: process.env.RING_WEB, port: 0, isolation });
  const all = [];
  console.log(isolation ? 'cross-origin isolated' : 'not isolated');
  for (let round = 0; round < rounds; ++round) {
    const times = await session(browser, server);
    all.push(...times);
    console.log(`  round ${round + 1}: ${times.map((ms) => ms.toFixed(0)).join(' ')} ms`);
  }
  console.log(`  median ${median(all).toFixed(0)} ms, most ${Math.max(...all).toFixed(0)} ms`);
  server.close();
}
await browser.close();

const model = readFileSync('/proc/cpuinfo', 'utf8').match(/^model name\s*:\s*(.*)$/m)?.[1] ?? cpus()[0]?.model;
console.log(`${model}, ${cpus().length} cores, ${browser.version?.() ?? ''}`.trim());
