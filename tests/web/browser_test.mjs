// The page in Debian's chromium, headless, served with and without the
// headers that make it cross-origin isolated:
//   node --test tests/web/browser_test.mjs
// with RING_WEB (the assembled page), RING_NPM_DIR (where npm put
// playwright-core), RING_TRANSCRIPTS (the folder of ring-demo.expected) and
// RING_REMOVAL_TRANSCRIPT set; CHROMIUM names the browser if not
// /usr/bin/chromium (chromium.mjs).
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { readdirSync, readFileSync } from 'node:fs';
import { get } from 'node:http';
import { join, relative, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { serve } from '../../web/serve.mjs';
import { drawn, holding, LAB_PROMPT, open, PAUSE, PROMPT, waitAtPrompt } from './chromium.mjs';
const demoOutput = readFileSync(join(process.env.RING_TRANSCRIPTS, 'ring-demo.expected'), 'utf8');
const removalOutput = readFileSync(process.env.RING_REMOVAL_TRANSCRIPT, 'utf8');
// The lab's output when its input ends at its first prompt.
const labOutput = 'printRingForward(): 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, \nprintRingReverse(): 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, \nlab> \n';
const PROGRAMS = [
  { name: 'ring-demo', query: '', output: demoOutput, prompt: PROMPT },
  { name: 'ring-removal-demo', query: '?program=ring-removal-demo', output: removalOutput, prompt: PAUSE },
  { name: 'ring-lab', query: '?program=ring-lab', output: labOutput, prompt: LAB_PROMPT },
];
// Two WebAssembly modules of a few bytes: one that imports env.f, one whose
// _start runs into unreachable.
const IMPORTS_ENV_F = Buffer.from('0061736d0100000001040160000002090103656e7601660000', 'hex');
const TRAPS = Buffer.from('0061736d0100000001040160000003020100070a01065f737461727400000a05010300000b', 'hex');
const PHONE = { viewport: { width: 390, height: 664 }, isMobile: true, hasTouch: true, deviceScaleFactor: 3 };
const TALL_PHONE = { ...PHONE, viewport: { width: 390, height: 844 } };

// What a terminal shows of a run: the output with, after each prompt, the
// echo of what was typed while the program waited there.
function asTerminalShows(output, prompt, echoes) {
  return output.split(prompt).reduce((shown, piece, i) => shown + prompt + (echoes[i - 1] ?? '') + piece);
}

// The output up to its count-th prompt, that prompt included.
function upToPrompt(output, prompt, count) {
  return output.split(prompt).slice(0, count).join(prompt) + prompt;
}

function lastForwardValues(text) {
  const lines = text.split('\n').filter((line) => line.startsWith('printRingForward(): '));
  return lines.at(-1).slice('printRingForward(): '.length).split(', ').filter((v) => v !== '');
}

const transcript = (page) => page.locator('#transcript').textContent();
const state = (page) => page.evaluate(() => document.body.dataset.state);

// Keys as a person presses them: 'Enter' and 'Control+D' are keys, the
// rest text typed key by key.
// The transcript's text before the part dimmed, or null if none is.
function undimmedOf(page) {
  return page.evaluate(() => {
    const later = CSS.highlights.get('later');
    if (!later) return null;
    const [range] = later;
    const before = new Range();
    before.setStart(document.getElementById('transcript'), 0);
    before.setEnd(range.startContainer, range.startOffset);
    return before.toString();
  });
}

// Fails unless each selector's box lies within the first height pixels of
// the screen, give or take slack for a scroll by fractions of a pixel.
async function assertOnScreen(page, selectors, height, what, slack = 0) {
  for (const selector of selectors) {
    const box = await page.locator(selector).boundingBox();
    assert.ok(box.y >= -slack && box.y + box.height <= height + slack,
      `${what}: ${selector} from ${box.y} to ${box.y + box.height} of ${height}`);
  }
}

async function press(page, keys) {
  for (const key of keys) {
    if (key === 'Enter' || key.startsWith('Control+')) {
      await page.keyboard.press(key);
    } else {
      await page.keyboard.type(key);
    }
  }
}

// Run in the page: each visible text outside the picture whose contrast with
// its background is below 4.5:1, and the luminance of the page's background.
function contrastProblems() {
  const parse = (colour) => {
    const [r, g, b, a = 1] = colour.match(/[\d.]+/g).map(Number);
    return { rgb: [r, g, b], a };
  };
  const luminance = (rgb) => {
    const [r, g, b] = rgb.map((c) => {
      const s = c / 255;
      return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const background = (element) => {
    for (let at = element; at; at = at.parentElement) {
      const colour = parse(getComputedStyle(at).backgroundColor);
      if (colour.a > 0) {
        return colour.rgb;
      }
    }
    return [255, 255, 255];
  };
  const problems = [];
  for (const element of document.querySelectorAll('body *')) {
    const text = [...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim());
    if ((!text && !element.matches('textarea, input')) || element.closest('svg') || element.matches(':disabled')
        || !element.checkVisibility()) {
      continue;
    }
    const [fore, back] = [luminance(parse(getComputedStyle(element).color).rgb), luminance(background(element))];
    const ratio = (Math.max(fore, back) + 0.05) / (Math.min(fore, back) + 0.05);
    if (ratio < 4.5) {
      problems.push(`${element.tagName.toLowerCase()}${element.id ? `#${element.id}` : ''}: ${ratio.toFixed(2)}`);
    }
  }
  return { problems, page: luminance(background(document.body)) };
}

for (const isolation of [true, false]) {
  describe(isolation ? 'served cross-origin isolated' : 'served without the isolation headers', () => {
    let server;
    before(async () => {
      server = await serve({ root: process.env.RING_WEB, port: 0, isolation });
    });
    after(() => server.close());

    test('ring-demo, with 3 and Enter typed, shows what a terminal shows, in live regions, and logs nothing', async () => {
      const { page, problems, close } = await open(server, '', {
        // Every change to the log from the start: a live region announces
        // what is added, and a rewrite of what was there is announced again.
        prepare: (at) => at.addInitScript(() => {
          window.removedFromLog = 0;
          document.addEventListener('DOMContentLoaded', () => {
            new MutationObserver((changes) => changes.forEach((change) => {
              window.removedFromLog += change.removedNodes.length + (change.type === 'characterData' ? 1 : 0);
            })).observe(document.getElementById('transcript'), { childList: true, characterData: true, subtree: true });
          });
        }),
      });
      assert.equal(await page.evaluate(() => crossOriginIsolated), isolation);
      await waitAtPrompt(page, PROMPT, 1);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'line');
      await press(page, ['3']);
      // The line being typed is drawn where a terminal echoes it: right
      // after the prompt, on the prompt's line.
      const [prompted, field] = await page.evaluate(() => {
        const last = document.getElementById('transcript').lastChild;
        const range = document.createRange();
        range.setStart(last, last.length - 1);
        range.setEnd(last, last.length);
        return [range.getBoundingClientRect(), document.getElementById('line').getBoundingClientRect()]
          .map(({ top, bottom, left, right }) => ({ top, bottom, left, right }));
      });
      const middle = (field.top + field.bottom) / 2;
      assert.ok(Math.abs(field.left - prompted.right) < 1 && middle > prompted.top && middle < prompted.bottom,
        JSON.stringify({ prompted, field }));
      await press(page, ['Enter']);
      await page.waitForSelector('body[data-state="ended"]');
      assert.equal(await page.getByRole('log').textContent(), asTerminalShows(demoOutput, PROMPT, ['3\n']));
      assert.equal(await page.evaluate(() => window.removedFromLog), 0);
      assert.equal(await page.getByRole('status').textContent(), 'ring-demo exited with status 0');
      assert.equal(await page.getByRole('textbox', { name: 'Line typed to ring-demo' }).count(), 1);
      assert.equal(await page.locator('#cursor').getAttribute('aria-hidden'), 'true');
      assert.deepEqual(problems, []);
      await close();
    });

    test('ring-removal-demo: kkk and Enter answer three pauses, Enter alone none, the button one', async () => {
      const { page, problems, close } = await open(server, '?program=ring-removal-demo');
      const echoes = [];
      await waitAtPrompt(page, PAUSE, 1);
      await press(page, ['kkk', 'Enter']);
      echoes.push('kkk\n', '', '');
      await waitAtPrompt(page, PAUSE, 4);
      await press(page, ['Enter']);
      echoes.push('\n');
      await page.waitForSelector('body[data-state="waiting"]');
      assert.equal(await transcript(page), asTerminalShows(upToPrompt(removalOutput, PAUSE, 4), PAUSE, echoes));
      await page.click('#answer');
      echoes[3] += 'y\n';
      // The button keeps the focus; a click on the terminal gives it back.
      await page.click('#screen');
      for (let pause = 5; pause <= 9; ++pause) {
        await waitAtPrompt(page, PAUSE, pause);
        await press(page, ['k', 'Enter']);
        echoes.push('k\n');
      }
      await page.waitForSelector('body[data-state="ended"]');
      assert.equal(await transcript(page), asTerminalShows(removalOutput, PAUSE, echoes));
      assert.deepEqual(problems, []);
      await close();
    });

    test('ring-removal-demo draws the last forward line on the ring at every pause, the node removed off it', async () => {
      const { page, problems, close } = await open(server, '?program=ring-removal-demo');
      for (let pause = 1; pause <= 9; ++pause) {
        await waitAtPrompt(page, PAUSE, pause);
        const text = await transcript(page);
        const drawn = await page.locator('#ring g.node:not(.off) text.value').allTextContents();
        assert.deepEqual(drawn, lastForwardValues(text), `at pause ${pause}`);
        const removed = text.match(/deleting node with value = (-?\d+)\n/g).at(-1).match(/-?\d+/)[0];
        assert.deepEqual(await page.locator('#ring g.node.off:not([data-freed]) text.value').allTextContents(), [removed]);
        await page.click('#answer');
      }
      await page.waitForSelector('body[data-state="ended"]');
      assert.equal(await transcript(page), asTerminalShows(removalOutput, PAUSE, Array(9).fill('y\n')));
      assert.deepEqual(await page.locator('#ring g.node:not([data-freed])').count(), 0);
      assert.deepEqual(problems, []);
      await close();
    });

    // Ctrl+D hands on the line so far; at an empty line it ends input, and
    // every read from then on finds the end of file.
    const endings = [
      { program: PROGRAMS[0], keys: ['Control+D'], echoes: [''] },
      { program: PROGRAMS[0], keys: ['3', 'Control+D', 'Control+D'], echoes: ['3'] },
      { program: PROGRAMS[1], keys: ['Control+D'], echoes: [''] },
      { program: PROGRAMS[1], keys: ['k', 'Enter', 'Control+D'], echoes: ['k\n'] },
      { program: PROGRAMS[2], keys: ['Control+D'], echoes: [''] },
    ];
    for (const { program, keys, echoes } of endings) {
      test(`${program.name}: ${keys.join(' ')} at the first prompt, and the run goes on to its end`, async () => {
        const { page, problems, close } = await open(server, program.query);
        await waitAtPrompt(page, program.prompt, 1);
        await press(page, keys);
        await page.waitForSelector('body[data-state="ended"]');
        assert.equal(await transcript(page), asTerminalShows(program.output, program.prompt, echoes));
        assert.equal(await page.locator('#status').textContent(), `${program.name} exited with status 0`);
        assert.deepEqual(problems, []);
        await close();
      });
    }

    test('a line typed before the program reads is echoed then, and read at its first read, and dims nothing the program wrote later', async () => {
      const hold = holding('**/worker.js');
      const { page, problems, close } = await open(server, '', { prepare: hold.prepare });
      await page.waitForSelector('body[data-state="running"]');
      // 0 and a line end, as "finished with 0" ends too.
      await press(page, ['0', 'Enter']);
      hold.release();
      await page.waitForSelector('body[data-state="ended"]');
      assert.equal(await transcript(page), `0\n${demoOutput}`);
      await page.locator('[data-go="back"]').focus();
      for (let tries = 0; (await page.locator('#narration').textContent()) !== 'main prints "deleteEveryKth() all done"'; ++tries) {
        assert.ok(tries < 100, 'no step printed "deleteEveryKth() all done"');
        await page.keyboard.press('ArrowLeft');
      }
      assert.match(await undimmedOf(page), /\(ex 3\): deleteEveryKth\(\) all done\n$/);
      assert.deepEqual(problems, []);
      await close();
    });

    test('Tab and Shift+Tab leave the terminal while the program waits, and a link takes Enter', async () => {
      const { page, problems, close } = await open(server, '?program=ring-removal-demo');
      await waitAtPrompt(page, PAUSE, 1);
      const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.textContent);
      const before = await transcript(page);
      await page.keyboard.press('Tab');
      assert.equal(await focused(), 'answer');
      await page.keyboard.press('Shift+Tab');
      assert.equal(await focused(), 'line');
      for (const link of ['ring-lab', 'ring-removal-demo', 'ring-demo']) {
        await page.keyboard.press('Shift+Tab');
        assert.equal(await focused(), link);
      }
      assert.equal(await transcript(page), before);
      assert.equal(await state(page), 'waiting');
      await page.keyboard.press('Enter');
      await page.waitForURL(/\?program=ring-demo$/);
      await waitAtPrompt(page, PROMPT, 1);
      assert.deepEqual(problems, []);
      await close();
    });

    test('at 1280x800 what the program does, the prompt and the whole picture in the first screen', async () => {
      for (const program of PROGRAMS) {
        const { page, problems, close } = await open(server, program.query, { context: { viewport: { width: 1280, height: 800 } } });
        await waitAtPrompt(page, program.prompt, 1);
        await assertOnScreen(page, ['#about', '#line', '#ring'], 800, program.name);
        assert.deepEqual(problems, []);
        await close();
      }
    });

    test('on a touch screen 390 px wide: what the program does, the prompt and the picture\'s start in the first screen, the lab\'s controls only the lab\'s, 3 entered by input events', async () => {
      for (const program of PROGRAMS) {
        const { page, problems, close } = await open(server, program.query, { context: PHONE });
        await waitAtPrompt(page, program.prompt, 1);
        const height = await page.evaluate(() => innerHeight);
        assert.match(await page.locator('#about').textContent(), new RegExp(`^${program.name} `));
        await assertOnScreen(page, ['#about', '#line'], height, program.name);
        // Drawn for its texts to read, the picture is taller than what is
        // left of the first screen; it starts in it.
        const picture = await page.locator('#ring').boundingBox();
        assert.ok(picture.y + 100 <= height, `${program.name}: the picture starts at ${picture.y} of ${height}`);
        assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 390);
        const labControls = await page.locator('#new-ring, #node-buttons, #node-menu, #lab-note')
          .evaluateAll((all) => all.filter((element) => element.checkVisibility()).map((element) => element.id));
        assert.deepEqual(labControls, program.name === 'ring-lab' ? ['node-buttons', 'new-ring', 'lab-note'] : [], program.name);
        if (program.name === 'ring-demo') {
          await page.evaluate(() => document.activeElement.blur());
          await page.tap('#screen');
          assert.equal(await page.evaluate(() => document.activeElement.id), 'line');
          await page.keyboard.insertText('3');
          await page.keyboard.insertText('\n');
          await page.waitForSelector('body[data-state="ended"]');
          assert.equal(await transcript(page), asTerminalShows(demoOutput, PROMPT, ['3\n']));
        }
        assert.deepEqual(problems, []);
        await close();
      }
    });

    test('Play steps on at the speed chosen and stops at now; Now and a line typed come back to now; the transcript dims what came after the step shown', async () => {
      const { page, problems, close } = await open(server, '?program=ring-removal-demo');
      await waitAtPrompt(page, PAUSE, 1);
      const slider = page.locator('#step');
      const play = page.locator('[data-go="play"]');
      const now = page.locator('[data-go="now"]');
      const last = Number(await slider.getAttribute('max'));
      const isNow = async () => /\(now\)$/.test(await page.locator('#position').textContent());
      const undimmed = () => undimmedOf(page);
      assert.equal(await now.getAttribute('aria-disabled'), 'true');
      assert.equal(await undimmed(), null);

      // From the last step Play starts again at the first; slowly, so that
      // Pause comes long before the last.
      await page.locator('#speed').selectOption('3');
      await play.click();
      assert.equal(await play.textContent(), 'Pause');
      await page.waitForFunction(() => Number(document.getElementById('step').value) >= 3);
      await play.click();
      assert.equal(await play.textContent(), 'Play');
      const paused = Number(await slider.inputValue());
      assert.ok(paused >= 3 && paused < last, `paused at ${paused} of ${last}`);
      assert.equal((await drawn(page)).step, paused);
      assert.equal(await now.getAttribute('aria-disabled'), 'false');

      // The step that printed the second line: the two lines, and the rest dimmed.
      await page.locator('[data-go="forward"]').focus();
      for (let tries = 0; !/^printRingReverse prints "printRingReverse/.test(await page.locator('#narration').textContent()); ++tries) {
        assert.ok(tries < 100, 'no step printed the reverse line');
        await page.keyboard.press('ArrowRight');
      }
      assert.equal(await undimmed(), removalOutput.split('\n').slice(0, 2).join('\n') + '\n');

      await page.locator('#speed').selectOption('30');
      await play.click();
      await page.waitForFunction(() => /\(now\)$/.test(document.getElementById('position').textContent));
      assert.equal(await play.textContent(), 'Play');
      assert.equal(await undimmed(), null);

      await page.locator('[data-go="back"]').click();
      await page.locator('[data-go="back"]').click();
      assert.equal(await isNow(), false);
      assert.notEqual(await undimmed(), null);
      await now.click();
      assert.equal(await isNow(), true);
      assert.equal(Number(await slider.inputValue()), last);

      await page.locator('[data-go="back"]').click();
      await page.click('#screen');
      await press(page, ['k', 'Enter']);
      assert.equal(await isNow(), true);
      await waitAtPrompt(page, PAUSE, 2);
      assert.equal(await isNow(), true);
      assert.deepEqual(problems, []);
      await close();
    });

    test('on a phone 390x844: every text of the picture 12 px or more, Back and Forward tapped keep the picture, the step controls and the narration on screen, every target 44 px or more, and no blank space below the page', async () => {
      for (const program of PROGRAMS) {
        const { page, problems, close } = await open(server, program.query, { context: TALL_PHONE });
        await waitAtPrompt(page, program.prompt, 1);
        const height = await page.evaluate(() => innerHeight);
        await assertOnScreen(page, ['#about'], height, program.name);
        // More output than the terminal shows at once: the removal demo's
        // to its end, a page's worth below the terminal; the lab's list of
        // commands after a node linked to itself and a link to null.
        const lines = { 'ring-demo': ['3'], 'ring-removal-demo': ['k'.repeat(9)], 'ring-lab': ['next 3 3', 'prev 1 null', 'help'] }[program.name];
        await press(page, lines.flatMap((line) => [line, 'Enter']));
        await waitAtPrompt(page, program.prompt, lines.length + 1);
        if (program.name === 'ring-removal-demo') await page.waitForSelector('body[data-state="ended"]');
        assert.ok(await page.locator('#screen').evaluate((screen) => screen.scrollHeight > screen.clientHeight), program.name);
        const blank = await page.evaluate(() => document.documentElement.scrollHeight
          - (document.querySelector('main').getBoundingClientRect().bottom + scrollY + parseFloat(getComputedStyle(document.body).marginBottom)));
        assert.ok(Math.abs(blank) <= 1, `${program.name}: ${blank} px below the page`);

        await page.evaluate(() => scrollTo(0, 0));
        let drawnKinds;
        for (const go of ['back', 'back', 'forward', 'forward']) {
          await page.locator(`[data-go="${go}"]`).tap();
          await assertOnScreen(page, ['#ring', '#history', '#narration'], height, `${program.name}, ${go}`, 1);
          // What each text of the picture is drawn at: its size in the
          // picture's units times the CSS pixels the picture gives a unit.
          const texts = await page.evaluate(() => {
            const svg = document.getElementById('ring');
            const scale = svg.getScreenCTM().a;
            const sizes = [...svg.querySelectorAll('text')].map((text) => [text.getAttribute('class'), parseFloat(getComputedStyle(text).fontSize) * scale]);
            for (const number of document.querySelectorAll('.node-number')) sizes.push(['node number', parseFloat(getComputedStyle(number).fontSize)]);
            return sizes;
          });
          assert.deepEqual(texts.filter(([, size]) => size < 12).map(([kind, size]) => `${kind}: ${size.toFixed(1)} px`), [], program.name);
          drawnKinds = new Set(texts.map(([kind]) => kind));
        }
        // Back at the last step, where the lab's nodes have their buttons.
        const more = { 'ring-lab': ['node number', 'null'], 'ring-removal-demo': ['label'] }[program.name] ?? [];
        for (const kind of ['value', 'address', 'status', ...more]) {
          assert.ok(drawnKinds.has(kind), `${program.name}: no ${kind} drawn`);
        }
        const small = await page.locator('a[href], button, select, input, .node-button').evaluateAll((all) => all
          .filter((control) => control.checkVisibility())
          .map((control) => [control.dataset.go ?? control.id ?? control.textContent, control.getBoundingClientRect()])
          .filter(([, box]) => box.width < 44 || box.height < 44).map(([name, box]) => `${name}: ${box.width} x ${box.height}`));
        assert.deepEqual(small, [], program.name);
        assert.deepEqual(problems, []);
        await close();
      }
    });

    test('the picture\'s description names each link unlike a well-formed ring\'s, and the narration the statement that ran', async () => {
      const { page, problems, close } = await open(server, '?program=ring-removal-demo');
      await waitAtPrompt(page, PAUSE, 1);
      const label = () => page.locator('#ring').getAttribute('aria-label');
      assert.match(await label(), / 0, off the ring, still points at 1 by next and 9 by prev\. Pointers: [^:]*$/);
      await page.locator('[data-go="back"]').focus();
      for (let tries = 0; (await page.locator('#narration').textContent()) !== "9's next now points at 1"; ++tries) {
        assert.ok(tries < 100, "no step wrote 9's next");
        await page.keyboard.press('ArrowLeft');
      }
      assert.match(await label(), / 0's prev points at 9, whose next points at 1\. 9's next points at 1, whose prev points at 0\. Pointers: [^:]*$/);
      assert.match(await page.locator('#ran').textContent(), /^Ran unlink(\(.*\))?, line \d+: temp->prev->next = temp->next;$/);
      await page.keyboard.press('Home');
      assert.match(await label(), / 0's next is null\. 0's prev is null\. Pointers: [^:]*$/);
      assert.deepEqual(problems, []);
      await close();
    });

    // Every control that moves over the steps, and whether each is disabled.
    const steppingDisabled = (page) => page.locator('#history button, #history input, #history select')
      .evaluateAll((all) => all.map((control) => `${control.dataset.go ?? control.id}: ${control.disabled}`));
    const allDisabled = ['back: true', 'step: true', 'forward: true', 'play: true', 'speed: true', 'now: true'];

    test('while the program loads #status says so, and the stepping controls are disabled until there are steps', async () => {
      const hold = holding('**/ring-removal-demo.wasm');
      const { page, problems, close } = await open(server, '?program=ring-removal-demo', { prepare: hold.prepare });
      await page.waitForSelector('#about');
      assert.equal(await page.getByRole('status').textContent(), 'Loading ring-removal-demo…');
      assert.deepEqual(await steppingDisabled(page), allDisabled);
      hold.release();
      await waitAtPrompt(page, PAUSE, 1);
      assert.equal(await page.getByRole('status').textContent(), '');
      assert.deepEqual(await steppingDisabled(page), allDisabled.map((control) => control.replace('true', 'false')));
      assert.deepEqual(problems, []);
      await close();
    });

    // In place of a file, nothing (a 404) or the body given. Each failure
    // names the file at fault, if one is, and says what to try.
    for (const { name, prepare, says } of [
      { name: 'a missing program', route: '**/ring-demo.wasm', says: /^ring-demo could not be loaded: ring-demo.wasm answered 404.* Reload the page .* ring-demo\.wasm\.$/ },
      { name: 'a missing trace table', route: '**/ring-demo.trace.json', says: /^ring-demo could not be loaded: ring-demo.trace.json answered 404.* Reload the page .* ring-demo\.trace\.json\.$/ },
      { name: 'a missing shim', route: '**/browser_wasi_shim/index.js', says: /^ring-demo could not be started: its worker failed.* Reload the page .* worker\.js / },
      { name: 'a program that does not compile', route: '**/ring-demo.wasm', body: 'not wasm', says: /^ring-demo could not be started: WebAssembly\.compile\(\).*\(in ring-demo\.wasm\)\. Reload the page / },
      { name: 'a program that imports what WASI lacks', route: '**/ring-demo.wasm', body: IMPORTS_ENV_F, says: /^ring-demo could not be started: .*"env".*\(in ring-demo\.wasm\)\. Reload the page / },
      { name: 'a program that traps', route: '**/ring-demo.wasm', body: TRAPS, says: /^ring-demo stopped with an error: RuntimeError: unreachable.*\. Reload the page to run it again\.$/ },
    ].map((failure) => ({ ...failure, prepare: (at) => at.route(failure.route, (intercepted) =>
      intercepted.fulfill(failure.body ? { status: 200, contentType: 'application/wasm', body: failure.body } : { status: 404 })) }))) {
      test(`${name} is shown as a failure, with the stepping controls disabled`, async () => {
        const { page, close } = await open(server, '', { prepare });
        await page.waitForSelector('body[data-state="failed"]');
        assert.match(await page.getByRole('status').textContent(), says);
        assert.deepEqual(await steppingDisabled(page), allDisabled);
        await close();
      });
    }

    // A name of no program's form runs nothing; a name of that form that the
    // site has no program of is asked for, and answered 404.
    for (const { query, name } of [
      { query: '?program=Ring-Demo', name: 'Ring-Demo' },
      { query: '?program=', name: '' },
      { query: '?program=..%2Fetc%2Fpasswd', name: '../etc/passwd' },
      { query: '?program=ring-demos', name: 'ring-demos' },
    ]) {
      test(`${query} says there is no program "${name}" and links the three`, async () => {
        const { page, problems, close } = await open(server, query);
        await page.waitForSelector('body[data-state="failed"]');
        const status = page.getByRole('status');
        assert.equal(await status.textContent(),
          `There is no program named ${JSON.stringify(name)} here. Choose ring-demo, ring-removal-demo or ring-lab.`);
        assert.deepEqual(await status.getByRole('link').evaluateAll((links) => links.map((link) => link.getAttribute('href'))),
          PROGRAMS.map(({ name: program }) => `?program=${program}`));
        assert.deepEqual(await status.getByRole('link').evaluateAll((links) => links
          .map((link) => link.getBoundingClientRect().height).filter((height) => height < 44)), []);
        assert.equal(await transcript(page), '');
        assert.deepEqual(await steppingDisabled(page), allDisabled);
        assert.deepEqual(problems.filter((problem) => !/404/.test(problem)), [], query);
        if (name !== 'ring-demos') assert.deepEqual(problems, [], query);
        await status.getByRole('link', { name: 'ring-removal-demo' }).click();
        await waitAtPrompt(page, PAUSE, 1);
        await close();
      });
    }
  });
}

describe('served cross-origin isolated, one mode is enough', () => {
  let server;
  before(async () => {
    server = await serve({ root: process.env.RING_WEB, port: 0 });
  });
  after(() => server.close());

  test('a line longer than the shared input buffer is said to wait, and reaches the program whole', async () => {
    const { page, problems, close } = await open(server, '', {
      prepare: (at) => at.addInitScript(() => {
        window.statusSaid = [];
        document.addEventListener('DOMContentLoaded', () => {
          const status = document.getElementById('status');
          new MutationObserver(() => window.statusSaid.push(status.textContent))
            .observe(status, { childList: true, characterData: true, subtree: true });
        });
      }),
    });
    await waitAtPrompt(page, PROMPT, 1);
    // ring-demo reads every digit of its number, so it ends only once it
    // has read them all and the line end after them.
    const line = `3${'0'.repeat(70000)}\n`;
    await page.keyboard.insertText(line);
    await page.waitForSelector('body[data-state="ended"]', { timeout: 10000 });
    assert.equal(await transcript(page), asTerminalShows(demoOutput, PROMPT, [line]));
    // Past the load, which the status says and then clears.
    const said = (await page.evaluate(() => window.statusSaid)).filter((text) => text !== '' && !text.startsWith('Loading'));
    assert.equal(said[0], `The input buffer is full: ${line.length - 65536} bytes typed wait for ring-demo to read.`);
    assert.equal(said.at(-1), 'ring-demo exited with status 0');
    assert.deepEqual(problems, []);
    await close();
  });

  test('a stack frame that has the focus keeps it in the stack while the steps move under it', async () => {
    const { page, problems, close } = await open(server, '?program=ring-removal-demo');
    await waitAtPrompt(page, PAUSE, 1);
    // Play, from the last step, starts at the first; clicked so as to leave
    // the focus where it is.
    await page.locator('#speed').selectOption('30');
    await page.locator('#stack [data-function="main"] button').focus();
    await page.locator('[data-go="play"]').evaluate((play) => play.click());
    await page.waitForFunction(() => /\(now\)$/.test(document.getElementById('position').textContent));
    assert.equal(await page.evaluate(() => document.activeElement.closest('#stack [data-function]')?.dataset.function), 'main');
    assert.deepEqual(problems, []);
    await close();
  });

  test('the Enter that ends an input method\'s composition sends nothing; the next Enter sends the line', async () => {
    const { page, problems, close } = await open(server, '');
    await waitAtPrompt(page, PROMPT, 1);
    const before = await transcript(page);
    const session = await page.context().newCDPSession(page);
    await session.send('Input.imeSetComposition', { text: '3', selectionStart: 1, selectionEnd: 1 });
    // An input method's own Enter comes as a keydown marked composing.
    await page.locator('#line').dispatchEvent('keydown', { key: 'Enter', isComposing: true, bubbles: true, cancelable: true });
    await session.send('Input.insertText', { text: '3' });
    assert.equal(await transcript(page), before);
    assert.equal(await state(page), 'waiting');
    await press(page, ['Enter']);
    await page.waitForSelector('body[data-state="ended"]');
    assert.equal(await transcript(page), asTerminalShows(demoOutput, PROMPT, ['3\n']));
    assert.deepEqual(problems, []);
    await close();
  });

  for (const colorScheme of ['light', 'dark']) {
    test(`in the ${colorScheme} scheme every text has 4.5:1 against its background`, async () => {
      for (const program of PROGRAMS) {
        const { page, close } = await open(server, program.query, { context: { colorScheme } });
        await waitAtPrompt(page, program.prompt, 1);
        await page.keyboard.type('typed');
        // The lab's form of what can be done to a node, open.
        if (program.name === 'ring-lab') await page.getByRole('button', { name: /^Node 0, / }).click();
        const { problems, page: luminance } = await page.evaluate(contrastProblems);
        assert.deepEqual(problems, [], program.name);
        assert.ok(colorScheme === 'dark' ? luminance < 0.05 : luminance > 0.8, `page luminance ${luminance}`);
        await close();
      }
    });
  }

  test('ring-lab by keyboard: its nodes one stop for Tab, the arrows among them, Enter opens a node\'s form, Escape goes back, a command sent, and Tab goes on past them and the step controls', async () => {
    const { page, problems, close } = await open(server, '?program=ring-lab');
    await waitAtPrompt(page, LAB_PROMPT, 1);
    const focused = () => page.evaluate(() => {
      const at = document.activeElement;
      return at.getAttribute('aria-label')?.replace(/:.*/, '') ?? (at.id || at.textContent);
    });
    await page.keyboard.press('Tab');
    assert.equal(await focused(), 'permalink');
    await page.keyboard.press('Tab');
    assert.equal(await focused(), 'Node 0, value 0');
    // Focus is seen: the outline of :focus-visible.
    assert.equal(await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle), 'solid');
    for (const [key, node] of [['ArrowRight', 1], ['ArrowLeft', 0], ['ArrowLeft', 9], ['Home', 0], ['End', 9]]) {
      await page.keyboard.press(key);
      assert.equal(await focused(), `Node ${node}, value ${node}`, key);
    }
    await page.keyboard.press('Enter');
    assert.equal(await focused(), 'Remove node 9');
    assert.equal(await page.locator('#node-menu legend').textContent(), 'Node 9, value 9');
    await page.keyboard.press('Escape');
    assert.equal(await focused(), 'Node 9, value 9');
    assert.equal(await page.locator('#node-menu').isHidden(), true);
    // Past the nodes in one Tab, and back to the one last chosen.
    await page.keyboard.press('Home');
    await page.keyboard.press('Tab');
    assert.equal(await focused(), 'Back');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(), 'Node 0, value 0');
    await page.keyboard.press('End');

    await page.keyboard.press('Enter');
    await page.keyboard.press('Tab');
    assert.equal(await focused(), 'next-to');
    await page.locator('#next-to').selectOption('null');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await waitAtPrompt(page, LAB_PROMPT, 2);
    assert.equal(await focused(), 'Node 9, value 9');
    // On past the step controls, which follow the picture, to the new ring's values.
    const passed = [];
    for (let tries = 0; tries < 10 && (await focused()) !== 'values'; ++tries) {
      await page.keyboard.press('Tab');
      passed.push(await focused());
    }
    assert.deepEqual(passed, ['Back', 'Step', 'Forward', 'Play', 'speed', 'Now', 'values']);
    await page.keyboard.type('3 4');
    await page.keyboard.press('Enter');
    await waitAtPrompt(page, LAB_PROMPT, 3);
    assert.match(await transcript(page), /\nlab> next 9 null\nlab: [^\n]+\nlab> new 3 4\nlab: [^\n]+\nlab> $/);
    for (const expected of ['New ring', 'main, line 10, innermost']) {
      await page.keyboard.press('Tab');
      assert.equal(await focused(), expected);
    }
    assert.deepEqual(problems, []);
    await close();
  });

  test('ring-lab on a touch screen 390 px wide: every control 44 px or more, the nodes\' apart, for 10 nodes and for 64, and a node removed by taps', async () => {
    const { page, problems, close } = await open(server, '?program=ring-lab', { context: PHONE });
    await waitAtPrompt(page, LAB_PROMPT, 1);
    // Each box of the controls given, and where two of them overlap.
    const small = (selector) => page.evaluate((chosen) => {
      const found = [];
      const boxes = [...document.querySelectorAll(chosen)].filter((e) => e.checkVisibility()).map((e) => [e, e.getBoundingClientRect()]);
      for (const [e, box] of boxes) {
        if (box.width < 44 || box.height < 44) found.push(`${e.getAttribute('aria-label') ?? e.id ?? e.textContent}: ${box.width} x ${box.height}`);
      }
      return found;
    }, selector);
    // The nodes' buttons are round: two overlap where their centres are
    // nearer than their radii together.
    const overlapping = () => page.evaluate(() => {
      const round = [...document.querySelectorAll('.node-button')].map((e) => {
        const { left, top, width } = e.getBoundingClientRect();
        return { x: left + width / 2, y: top + width / 2, r: width / 2, name: e.getAttribute('aria-label').replace(/:.*/, '') };
      });
      return round.flatMap((a, i) => round.slice(i + 1)
        .filter((b) => Math.hypot(a.x - b.x, a.y - b.y) < a.r + b.r).map((b) => `${a.name} and ${b.name}`));
    });
    const controls = 'a[href], button, select, input';
    assert.deepEqual(await small(controls), []);
    assert.deepEqual(await overlapping(), []);
    await page.getByRole('button', { name: /^Node 0, / }).tap();
    assert.deepEqual(await small(controls), []);
    await page.getByRole('button', { name: 'Remove node 0' }).tap();
    await waitAtPrompt(page, PAUSE, 1);
    assert.deepEqual(await small(controls), []);
    await page.locator('#answer').tap();
    await waitAtPrompt(page, LAB_PROMPT, 2);
    await page.locator('#values').tap();
    await page.keyboard.insertText(Array.from({ length: 64 }, (_, i) => i).join(' '));
    await page.getByRole('button', { name: 'New ring' }).tap();
    await waitAtPrompt(page, LAB_PROMPT, 3);
    assert.equal(await page.locator('.node-button').count(), 64);
    assert.deepEqual(await small('.node-button'), []);
    assert.deepEqual(await overlapping(), []);
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 390);
    // A frame taller than the screen: a tap on Back at the screen's bottom
    // edge brings the controls and what the step did on screen, under what
    // fits of the picture.
    await page.locator('[data-go="back"]').evaluate((back) => back.scrollIntoView({ block: 'end' }));
    await page.locator('[data-go="back"]').tap();
    await assertOnScreen(page, ['#history', '#narration'], 664, 'ring-lab', 1);
    assert.match(await transcript(page), /^[^]*lab> remove 0\n[^]*\?y\nlab> new 0 1 2 [^\n]* 63\nlab: a new ring of 64 nodes, head node 0\nlab> $/);
    assert.deepEqual(problems, []);
    await close();
  });

  test('the cursor blinks only while the program runs and motion is welcome', async () => {
    const blinks = (page) => page.evaluate(() => getComputedStyle(document.getElementById('cursor')).animationName !== 'none');
    for (const reducedMotion of ['no-preference', 'reduce']) {
      const { page, close } = await open(server, '', { context: { reducedMotion } });
      await waitAtPrompt(page, PROMPT, 1);
      assert.equal(await blinks(page), reducedMotion === 'no-preference', reducedMotion);
      await press(page, ['3', 'Enter']);
      await page.waitForSelector('body[data-state="ended"]');
      assert.equal(await blinks(page), false, `${reducedMotion}, ended`);
      await close();
    }
  });

  test('the page ships only what it loads', async () => {
    const loaded = new Set();
    for (const program of PROGRAMS) {
      const { page, close } = await open(server, program.query, {
        prepare: (at) => at.context().on('request', (request) => loaded.add(new URL(request.url()).pathname.slice(1))),
      });
      await waitAtPrompt(page, program.prompt, 1);
      await close();
    }
    const root = resolve(process.env.RING_WEB);
    const shipped = readdirSync(root, { recursive: true, withFileTypes: true })
      .filter((entry) => entry.isFile())
      .map((entry) => relative(root, join(entry.path, entry.name)));
    // A browser asks for the icon when it shows one, which headless it does not.
    assert.deepEqual(shipped.filter((file) => !loaded.has(file) && file !== 'icon.svg').sort(), []);
  });
});

// The server as it is started from the command line, where an error left
// unhandled ends the process.
test('serve.mjs answers 400 to a target that is no URL or a path that does not decode, and goes on serving', async () => {
  const child = spawn(process.execPath, [fileURLToPath(new URL('../../web/serve.mjs', import.meta.url)),
    '--port', '0', process.env.RING_WEB], { stdio: ['ignore', 'pipe', 'inherit'] });
  try {
    const [said] = await once(child.stdout, 'data');
    const base = String(said).match(/http:\/\/127\.0\.0\.1:\d+/)[0];
    const ask = (path) => fetch(`${base}${path}`, { signal: AbortSignal.timeout(5000) });
    // fetch sends only a path it has parsed; a request target as sent.
    const askAsSent = (target) => new Promise((done, failed) => {
      get({ host: '127.0.0.1', port: new URL(base).port, path: target, timeout: 5000 }, (answer) => {
        answer.resume();
        done(answer.statusCode);
      }).on('error', failed);
    });
    assert.equal((await ask('/%E0%A4%A')).status, 400);
    assert.equal(await askAsSent('http://[::1'), 400);
    const good = await ask('/index.html');
    assert.equal(good.status, 200);
    assert.match(await good.text(), /<title>/);
  } finally {
    child.kill();
  }
});

test('serve.mjs names the type of every file the page ships, and answers 405 to a method other than GET or HEAD', async () => {
  const server = await serve({ root: process.env.RING_WEB, port: 0 });
  try {
    const base = `http://127.0.0.1:${server.address().port}`;
    const ask = (path, method) => fetch(`${base}/${path}`, { method, signal: AbortSignal.timeout(5000) });
    const root = resolve(process.env.RING_WEB);
    const shipped = readdirSync(root, { recursive: true, withFileTypes: true })
      .filter((entry) => entry.isFile())
      .map((entry) => relative(root, join(entry.path, entry.name)));
    assert.ok(shipped.some((file) => file.endsWith('.json')), 'the page ships a .json file');
    for (const file of shipped) {
      const answer = await ask(file, 'HEAD');
      assert.equal(answer.status, 200, file);
      assert.notEqual(answer.headers.get('content-type'), 'application/octet-stream', file);
      if (file.endsWith('.json')) {
        assert.equal(answer.headers.get('content-type'), 'application/json', file);
      }
    }
    for (const method of ['POST', 'PUT', 'DELETE', 'PATCH', 'OPTIONS']) {
      const answer = await ask('index.html', method);
      assert.equal(answer.status, 405, method);
      assert.equal(answer.headers.get('allow'), 'GET, HEAD', method);
      await answer.body?.cancel();
    }
  } finally {
    server.close();
  }
});
