// The page in Debian's chromium, headless, served with and without the
// headers that make it cross-origin isolated:
//   node --test tests/web/browser_test.mjs
// with RING_WEB (the assembled page), RING_NPM_DIR (where npm put
// playwright-core), RING_TRANSCRIPTS (the folder of ring-demo.expected) and
// RING_REMOVAL_TRANSCRIPT set; CHROMIUM names the browser if not
// /usr/bin/chromium.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { serve } from '../../web/serve.mjs';

// Resolved as from a file in that folder, which holds node_modules.
const require = createRequire(join(resolve(process.env.RING_NPM_DIR), 'index.js'));
const { chromium } = require('playwright-core');

const PROMPT = 'pick a value for k (ex 3): ';
const PAUSE = 'ok (hit any key and enter) ?';
const demoOutput = readFileSync(join(process.env.RING_TRANSCRIPTS, 'ring-demo.expected'), 'utf8');
const removalOutput = readFileSync(process.env.RING_REMOVAL_TRANSCRIPT, 'utf8');

// What a terminal shows of a run: the output with each answer echoed, line
// end included, where it was read.
function asTerminalShows(output, after, answers) {
  const pieces = output.split(after);
  return pieces.map((piece, i) => (i < answers.length ? piece + after + answers[i] : piece)).join('');
}

function lastForwardValues(text) {
  const lines = text.split('\n').filter((line) => line.startsWith('printRingForward(): '));
  return lines.at(-1).slice('printRingForward(): '.length).split(', ').filter((v) => v !== '');
}

let browser;
before(async () => {
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    // Chromium's sandbox does not run as root.
    args: process.getuid?.() === 0 ? ['--no-sandbox'] : [],
  });
});
after(() => browser?.close());

// A page on which any error, a failed request or a console error, fails
// the test.
async function open(server, query) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') {
      errors.push(`console error: ${message.text()}`);
    }
  });
  page.on('requestfailed', (request) => errors.push(`request failed: ${request.url()}`));
  page.on('response', (response) => {
    if (response.status() >= 400) {
      errors.push(`${response.status()} for ${response.url()}`);
    }
  });
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html${query}`);
  return { page, errors };
}

const transcript = (page) => page.locator('#transcript').textContent();

for (const isolation of [true, false]) {
  describe(isolation ? 'served cross-origin isolated' : 'served without the isolation headers', () => {
    let server;
    before(async () => {
      server = await serve({ root: process.env.RING_WEB, port: 0, isolation });
    });
    after(() => server.close());

    test('ring-demo, with 3 and Enter typed, shows what a terminal shows', async () => {
      const { page, errors } = await open(server, '');
      assert.equal(await page.evaluate(() => crossOriginIsolated), isolation);
      await page.waitForFunction((prompt) =>
        document.getElementById('transcript').textContent.endsWith(prompt), PROMPT);
      await page.keyboard.type('3');
      await page.keyboard.press('Enter');
      await page.waitForSelector('body[data-state="ended"]');
      assert.equal(await transcript(page), asTerminalShows(demoOutput, PROMPT, ['3\n']));
      assert.equal(await page.locator('#status').textContent(), 'ring-demo exited with status 0');
      assert.deepEqual(errors, []);
      await page.close();
    });

    test('ring-removal-demo draws the last forward line at every pause', async () => {
      const { page, errors } = await open(server, '?program=ring-removal-demo');
      const answers = [];
      for (let pause = 1; ; ++pause) {
        await page.waitForFunction(([prompt, count]) => {
          const state = document.body.dataset.state;
          const shown = document.getElementById('transcript').textContent.split(prompt).length - 1;
          return state === 'ended' || (state === 'pause' && shown === count);
        }, [PAUSE, pause]);
        if ((await page.evaluate(() => document.body.dataset.state)) === 'ended') {
          break;
        }
        const text = await transcript(page);
        const drawn = await page.locator('#ring g.node:not(.leaving) text').allTextContents();
        assert.deepEqual(drawn, lastForwardValues(text), `at pause ${pause}`);
        const removed = text.match(/deleting node with value = (-?\d+)\n/g).at(-1).match(/-?\d+/)[0];
        assert.deepEqual(await page.locator('#ring g.leaving text').allTextContents(), [removed]);
        // Each way of answering in turn: a key, and the button.
        if (pause % 2 === 1) {
          await page.keyboard.press('k');
          answers.push('k\n');
        } else {
          await page.click('#answer');
          answers.push('y\n');
        }
      }
      assert.equal(answers.length, 9);
      assert.equal(await transcript(page), asTerminalShows(removalOutput, PAUSE, answers));
      assert.deepEqual(await page.locator('#ring g.node:not(.leaving) text').allTextContents(), ['9']);
      assert.deepEqual(errors, []);
      await page.close();
    });
  });
}
