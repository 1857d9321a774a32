// What the browser tests share: Debian's chromium, headless (CHROMIUM
// names another), launched before a test file's tests and closed after
// them, the page opened on it, and what its picture shows. RING_NPM_DIR
// says where npm put playwright-core.
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { after, before } from 'node:test';

// Resolved as from a file in that folder, which holds node_modules.
const require = createRequire(join(resolve(process.env.RING_NPM_DIR), 'index.js'));
const { chromium } = require('playwright-core');

export const PROMPT = 'pick a value for k (ex 3): ';
export const PAUSE = 'ok (hit any key and enter) ?';
export const LAB_PROMPT = 'lab> ';

let browser;
before(async () => {
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    // Chromium's sandbox does not run as root.
    args: process.getuid?.() === 0 ? ['--no-sandbox'] : [],
  });
});
after(() => browser?.close());

// A page in a context of its own. Everything that went wrong or was said on
// it is in problems: an error, a failed request, any console message at all.
// prepare(page), if given, runs before the page loads: to intercept its
// requests, say.
export async function open(server, query, { context: options = {}, prepare } = {}) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => problems.push(`console ${message.type()}: ${message.text()}`));
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  page.on('response', (response) => {
    if (response.status() >= 400) {
      problems.push(`${response.status()} for ${response.url()}`);
    }
  });
  await prepare?.(page);
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html${query}`);
  return { page, problems, close: () => context.close() };
}

// The requests for files matching pattern, held until release(): give
// prepare to open().
export function holding(pattern) {
  let release;
  const held = new Promise((done) => {
    release = done;
  });
  const prepare = (page) => page.route(pattern, async (route) => {
    await held;
    await route.continue();
  });
  return { prepare, release: () => release() };
}

// Until the program waits for input having shown its prompt count times,
// or has ended.
export async function waitAtPrompt(page, prompt, count) {
  await page.waitForFunction(([text, times]) => {
    const { state } = document.body.dataset;
    const shown = document.getElementById('transcript').textContent.split(text).length - 1;
    return state === 'ended' || (state === 'waiting' && shown === times);
  }, [prompt, count]);
}

// What the picture shows: its step, each node, each link and each pointer
// of the program's, as its elements' data say.
export function drawn(page) {
  return page.evaluate(() => {
    const svg = document.getElementById('ring');
    return {
      step: Number(svg.dataset.step),
      label: svg.getAttribute('aria-label'),
      nodes: [...svg.querySelectorAll('[data-address]')].map((node) => ({
        address: node.dataset.address,
        value: Number(node.dataset.value),
        freed: 'freed' in node.dataset,
        off: node.classList.contains('off'),
        head: node.classList.contains('head'),
        compared: node.classList.contains('compared'),
      })),
      links: Object.fromEntries(
        [...svg.querySelectorAll('[data-link]')].map((link) => [`${link.dataset.from} ${link.dataset.link}`, link.dataset.to]),
      ),
      // Each variable drawn as an arrow, by its frame's function and its
      // name, and whether it points at a released node.
      pointers: Object.fromEntries(
        [...svg.querySelectorAll('[data-variable]')].map((arrow) => [
          `${arrow.dataset.frame} ${arrow.dataset.variable}`,
          `${arrow.dataset.to}${arrow.classList.contains('dangling') ? ' dangling' : ''}`,
        ]),
      ),
    };
  });
}
