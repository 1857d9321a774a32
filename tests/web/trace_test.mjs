// The picture of the ring, drawn from the traced programs' memory step by
// step, in Debian's chromium, served with and without the headers that make
// the page cross-origin isolated:
//   node --test tests/web/trace_test.mjs
// with RING_WEB (the assembled page), RING_WEB_TEST_PROGRAMS (the traced
// programs only this test serves) and RING_NPM_DIR (where npm put
// playwright-core) set; CHROMIUM names the browser if not /usr/bin/chromium
// (chromium.mjs).
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { serve } from '../../web/serve.mjs';
import { drawn, holding, open, PAUSE, PROMPT, waitAtPrompt } from './chromium.mjs';

// The page with the test's own programs beside the two.
const site = mkdtempSync(join(tmpdir(), 'ring-web-'));
cpSync(process.env.RING_WEB, site, { recursive: true });
cpSync(process.env.RING_WEB_TEST_PROGRAMS, site, { recursive: true });

after(() => rmSync(site, { recursive: true, force: true }));

const narration = (page) => page.locator('#narration').textContent();
const marked = (page) => page.locator('#source [aria-current="step"]').textContent();

// The address of the live node, or else the last node, holding value.
function at(picture, value) {
  const all = picture.nodes.filter((node) => node.value === value);
  return (all.find((node) => !node.freed) ?? all.at(-1)).address;
}

// Presses key with the Back button focused until the narration is text.
async function backTo(page, text) {
  await page.locator('[data-go="back"]').focus();
  for (let tries = 0; (await narration(page)) !== text; ++tries) {
    assert.ok(tries < 200, `never reached "${text}"`);
    await page.keyboard.press('ArrowLeft');
  }
}

// The frames #stack lists, innermost first.
const stackOf = (page) =>
  page.locator('#stack [data-function]').evaluateAll((frames) =>
    frames.map((frame) => ({ function: frame.dataset.function, line: Number(frame.dataset.line) })));

// Chooses the frame of fn from the keyboard; returns the function and file
// the source's heading names, and the number and text of the line it marks.
async function chooseFrame(page, fn) {
  await page.locator(`#stack [data-function="${fn}"] button`).focus();
  await page.keyboard.press('Enter');
  const row = page.locator('#source [aria-current="step"]');
  const heading = (await page.locator('#source h2').textContent()).match(/^(\w+).*, (\S+)$/).slice(1).join(', ');
  return [heading, Number(await row.getAttribute('data-line')), await row.textContent()];
}

// Every step from the first to the live one: its narration and picture.
async function everyStep(page) {
  const slider = page.locator('#step');
  await slider.focus();
  await page.keyboard.press('Home');
  const steps = [];
  for (;;) {
    steps.push({ text: await narration(page), source: await page.locator('#source h2').textContent(), ...(await drawn(page)) });
    if (await page.locator('[data-go="forward"]').isDisabled()) return steps;
    await page.keyboard.press('ArrowRight');
  }
}

for (const isolation of [true, false]) {
  describe(isolation ? 'served cross-origin isolated' : 'served without the isolation headers', () => {
    let server;
    before(async () => {
      server = await serve({ root: site, port: 0, isolation });
    });
    after(() => server.close());

    test('a ring whose memory differs from its lines is drawn as memory holds it', async () => {
      const { page, problems, close } = await open(server, '?program=odd-ring');
      await page.waitForSelector('body[data-state="ended"]');
      const picture = await drawn(page);
      const [one, two, twin, three] = picture.nodes.map((node) => node.address);
      assert.deepEqual(picture.nodes.map((node) => node.value), [1, 2, 2, 3]);
      assert.equal(new Set([one, two, twin, three]).size, 4);
      assert.deepEqual(picture.links, {
        [`${one} next`]: two,
        [`${two} next`]: twin,
        [`${twin} next`]: three,
        [`${three} next`]: one,
        [`${one} prev`]: three,
        [`${two} prev`]: one,
        [`${twin} prev`]: two,
        [`${three} prev`]: two,
      });
      assert.ok(picture.nodes.every((node) => !node.off && !node.freed));
      assert.match(picture.label, /Head 1; in next order 1, 2, 2, 3, and back to the head\./);
      assert.deepEqual(problems, []);
      await close();
    });

    test('nodes made by copy, in an array, inside another object, at a released node\'s address, moved by a vector and copied into it from the stack are each drawn where memory holds them', async () => {
      const { page, problems, close } = await open(server, '?program=made-nodes');
      await page.waitForSelector('body[data-state="ended"]');
      const text = await page.locator('#transcript').textContent();
      const addresses = text.match(/^at (.*)$/m)[1].split(' ');
      await backTo(page, 'printRingForward prints "printRingForward(): 1, 2, 3, 4, 6, 7, 8, 9, 10, 11,"');
      const picture = await drawn(page);
      const live = new Map(picture.nodes.filter((node) => !node.freed).map((node) => [node.address, node.value]));
      assert.deepEqual(addresses.map((address) => live.get(address)), [1, 2, 3, 4, 6, 7, 8, 9, 10, 11]);
      assert.equal(live.size, addresses.length);
      addresses.forEach((address, i) => {
        assert.equal(picture.links[`${address} next`], addresses[(i + 1) % addresses.length], `${address} next`);
        assert.equal(picture.links[`${address} prev`], addresses.at(i - 1), `${address} prev`);
      });
      assert.match(picture.label, /Head 1; in next order 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, and back to the head\./);

      // The copy, before its value is set, holds what the node it copies held.
      await backTo(page, `new node 1 at ${addresses[1]}, a copy of the node at ${addresses[0]}, next 1 (${addresses[0]}), prev 1 (${addresses[0]})`);
      const copied = await drawn(page);
      assert.deepEqual(copied.links, {
        [`${addresses[0]} next`]: addresses[0],
        [`${addresses[0]} prev`]: addresses[0],
        [`${addresses[1]} next`]: addresses[0],
        [`${addresses[1]} prev`]: addresses[0],
      });
      // Made where 0 was released, 7 alone is the step's change.
      await page.locator('[data-go="forward"]').focus();
      while (!(await narration(page)).startsWith('new node 7 ')) await page.keyboard.press('Enter');
      const reused = await page.locator('#ring g.node.changed').evaluateAll((all) =>
        all.map((node) => [node.dataset.value, node.dataset.address, 'freed' in node.dataset]));
      assert.deepEqual(reused, [['7', addresses[5], false]]);
      assert.ok((await drawn(page)).nodes.some((node) => node.freed && node.value === 0 && node.address === addresses[5]));
      assert.deepEqual(problems, []);
      await close();
    });

    test('the removal demo, one pointer at a time: the pause, the half-relinked ring, the release, and back to now', async () => {
      const { page, problems, close } = await open(server, '?program=ring-removal-demo');
      await waitAtPrompt(page, PAUSE, 1);
      let picture = await drawn(page);
      const zero = at(picture, 0);
      assert.deepEqual(picture.nodes.find((node) => node.address === zero), {
        address: zero, value: 0, freed: false, off: true, head: false, compared: false,
      });
      assert.equal(picture.links[`${zero} next`], at(picture, 1));
      assert.equal(picture.links[`${zero} prev`], at(picture, 9));
      assert.equal(picture.links[`${at(picture, 9)} next`], at(picture, 1));
      assert.equal(picture.links[`${at(picture, 1)} prev`], at(picture, 9));
      assert.ok(picture.nodes.find((node) => node.value === 1).head);
      assert.match(picture.label, /Head 1; in next order 1, 2, 3, 4, 5, 6, 7, 8, 9, and back to the head\. Not reached from the head: 0\./);

      await page.click('#answer');
      await waitAtPrompt(page, PAUSE, 2);
      const now = await drawn(page);
      const shown = await page.locator('#transcript').textContent();
      assert.match(await page.locator('#position').textContent(), /\(now\)$/);
      // The arrow keys move nothing while the terminal's field has focus.
      await page.locator('#line').focus();
      await page.keyboard.press('ArrowLeft');
      assert.equal((await drawn(page)).step, now.step);

      await backTo(page, "9's next now points at 2");
      picture = await drawn(page);
      const [one, two, nine] = [1, 2, 9].map((value) => at(picture, value));
      assert.equal(picture.links[`${nine} next`], two);
      assert.equal(picture.links[`${two} prev`], one);
      assert.equal(picture.nodes.find((node) => node.address === one).off, false);
      assert.equal(await marked(page), '  temp->prev->next = temp->next;\n');
      await page.keyboard.press('ArrowLeft');
      assert.match(await narration(page), /^0 released/);
      assert.equal(picture.nodes.find((node) => node.value === 0).freed, true);
      await page.keyboard.press('ArrowLeft');
      picture = await drawn(page);
      const before = picture.nodes.find((node) => node.value === 0);
      assert.equal(before.freed, false);
      assert.equal(picture.links[`${before.address} next`], one);
      assert.equal(picture.links[`${before.address} prev`], nine);
      // Looking back changed nothing of the program's.
      assert.equal(await page.locator('#transcript').textContent(), shown);
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'waiting');

      const forward = page.locator('[data-go="forward"]');
      await forward.focus();
      while (!(await forward.isDisabled())) await page.keyboard.press('Enter');
      assert.deepEqual(await drawn(page), now);
      // At the end the button keeps the focus.
      assert.equal(await page.evaluate(() => document.activeElement.dataset.go), 'forward');
      assert.match(await page.locator('#position').textContent(), /\(now\)$/);

      // Every step once: a run started again repeats none of them.
      const steps = await everyStep(page);
      assert.deepEqual(steps.map((step) => step.step), steps.map((_, i) => i));
      assert.equal(steps.filter((step) => step.text.startsWith('new node ')).length, 10);
      // A node is drawn from the step that made it on.
      steps.forEach((step, i) => {
        const made = steps.slice(0, i + 1).filter((earlier) => earlier.text.startsWith('new node ')).length;
        assert.equal(step.nodes.length, made, step.text);
      });
      assert.equal(steps.filter((step) => / released: /.test(step.text)).length, 1);
      assert.equal(steps.filter((step) => step.text.startsWith('deleteNode reads ')).length, 1);
      // Each line printed is one step, in order: the transcript's lines
      // without the echo of the y typed.
      const printed = shown.replace(`${PAUSE}y\n`, `${PAUSE}\n`).split('\n').filter((line) => line !== '');
      assert.deepEqual(steps.filter((step) => / prints "/.test(step.text)).map((step) => step.text.replace(/^\w+ /, '')),
        printed.map((line) => `prints "${line.trimEnd()}"`));
      assert.deepEqual(problems, []);
      await close();
    });

    test('the removal demo\'s call stack: unlink under deleteNode under main, a printer before its caller, each frame shown when chosen, with its pointers drawn', async () => {
      const { page, problems, close } = await open(server, '?program=ring-removal-demo');
      await waitAtPrompt(page, PAUSE, 1);
      await backTo(page, "9's next now points at 1");
      const stack = await stackOf(page);
      assert.deepEqual(stack.map((frame) => frame.function), ['unlink', 'deleteNode', 'main']);
      // Each frame's pointers, read from its frame in memory: the node
      // being removed, and the one deleteNode will hand back.
      let picture = await drawn(page);
      const [zero, one] = [0, 1].map((value) => at(picture, value));
      assert.deepEqual(picture.pointers, { 'unlink temp': zero, 'deleteNode temp': zero, 'deleteNode next': one, 'main head': zero });
      assert.match(picture.label, / Pointers: unlink\.temp at 0, deleteNode\.temp at 0, deleteNode\.next at 1, main\.head at 0\.$/);
      // Three labels beside node 0, each arrow clear of the others' labels.
      const crossed = await page.locator('#ring [data-variable]').evaluateAll((pointers) => pointers.flatMap((pointer) => {
        const line = pointer.querySelector('path').getBBox();
        return pointers.filter((other) => other !== pointer).flatMap((other) => {
          const label = other.querySelector('text').getBBox();
          const apart = line.x + line.width <= label.x + 1 || label.x + label.width <= line.x + 1 ||
            line.y + line.height <= label.y + 1 || label.y + label.height <= line.y + 1;
          return apart ? [] : [`${pointer.textContent}'s arrow crosses ${other.textContent}`];
        });
      }));
      assert.deepEqual(crossed, []);
      assert.deepEqual(await page.locator('#stack [data-function="unlink"] [data-variable]').allTextContents(), [`temp = ${zero}, node 0`]);
      assert.deepEqual(await chooseFrame(page, 'unlink'),
        ['unlink, ring/delete_node.cpp', stack[0].line, '  temp->prev->next = temp->next;\n']);
      assert.deepEqual(await chooseFrame(page, 'deleteNode'),
        ['deleteNode, ring/delete_node.cpp', stack[1].line, '  unlink(temp);\n']);
      assert.deepEqual(await chooseFrame(page, 'main'),
        ['main, examples/removal_demo.cpp', stack[2].line, '    head = deleteNode(head);\n']);
      // The chosen frame is the one marked, and the step is still the one shown.
      assert.equal(await page.locator('#stack [aria-current] ').textContent(), `main, line ${stack[2].line}`);
      assert.equal(await narration(page), "9's next now points at 1");

      // Once released, the node deleteNode's temp still points at dangles.
      await page.locator('#step').focus();
      await page.keyboard.press('End');
      await page.click('#answer');
      await waitAtPrompt(page, PAUSE, 2);
      await backTo(page, '0 released: its memory is the allocator\'s again');
      picture = await drawn(page);
      assert.equal(picture.pointers['deleteNode temp'], `${zero} dangling`);
      assert.equal(picture.pointers['deleteNode next'], one);

      // The printer that wrote the line, not the helper that wrote its bytes.
      await backTo(page, 'printRingReverse prints "printRingReverse(): 0, 9, 8, 7, 6, 5, 4, 3, 2, 1,"');
      const printing = (await stackOf(page)).map((frame) => frame.function);
      assert.ok(printing.indexOf('printRingReverse') >= 0 && printing.indexOf('printRingReverse') < printing.indexOf('main'), printing.join(' '));
      assert.equal(printing.at(-1), 'main');
      assert.deepEqual((await chooseFrame(page, 'main')).at(-1), '  printRingReverse(head);\n');
      // The walking pointer, and the heads it was handed down, all at node 0.
      picture = await drawn(page);
      assert.equal(picture.pointers['printRing temp'], zero);
      assert.equal(picture.pointers['main head'], zero);
      // The constructor is a frame of its own, under the function that made
      // the node; no variable is drawn before its call has stored into it,
      // as main's head and buildRing's are not while node 0 is made.
      await backTo(page, `new node 1 at ${one}, next null, prev null`);
      assert.deepEqual((await stackOf(page)).map((frame) => frame.function), ['Node', 'buildRing', 'main']);
      assert.deepEqual((await drawn(page)).pointers, { 'Node this': one, 'buildRing head': zero, 'buildRing tail': zero });
      await backTo(page, `new node 0 at ${zero}, next null, prev null`);
      assert.deepEqual((await drawn(page)).pointers, { 'Node this': zero });
      assert.deepEqual(problems, []);
      await close();
    });

    test('ring-lab: a pointer that holds null is drawn to null, as a null link is', async () => {
      const input = encodeURIComponent('new 1 2 3\nprev 1 null');
      const { page, problems, close } = await open(server, `?program=ring-lab&input=${input}`);
      await waitAtPrompt(page, 'lab> ', 3);
      await backTo(page, "2's prev now is null");
      const picture = await drawn(page);
      assert.equal(picture.links[`${at(picture, 2)} prev`], '0x0');
      assert.equal(picture.pointers['relink target'], '0x0');
      assert.equal(await page.locator('#stack [data-function="relink"] [data-variable="target"]').textContent(), 'target = null');
      assert.deepEqual(problems, []);
      await close();
    });

    // As at a tty, a read takes one line however many wait, and no more
    // than Ctrl+D sent, so each is a read step of its own, and a run
    // started again repeats the reads of the run before.
    const kLine = 'deleteNode reads "k\\n" from standard input';
    for (const { name, typing, reads } of [
      { name: 'three lines typed at each pause are three reads', typing: [['k\n', 2], ['k\n', 3], ['k\n', 4]], reads: [kLine, kLine, kLine] },
      { name: 'three lines pasted at once are three reads', typing: [['k\nk\nk\n', 4]], reads: [kLine, kLine, kLine] },
      { name: 'what Ctrl+D sent and the line after are two reads', typing: [['ab', 1], ['Control+D', 3], ['c\n', 4]],
        reads: ['deleteNode reads "ab" from standard input', 'deleteNode reads "c\\n" from standard input'] },
    ]) {
      test(`the removal demo: ${name}`, async () => {
        const { page, problems, close } = await open(server, '?program=ring-removal-demo');
        await waitAtPrompt(page, PAUSE, 1);
        for (const [text, pause] of typing) {
          await page.locator('#line').focus();
          if (text === 'Control+D') {
            await page.keyboard.press(text);
          } else {
            await page.keyboard.insertText(text);
          }
          await waitAtPrompt(page, PAUSE, pause);
        }
        const steps = await everyStep(page);
        assert.deepEqual(steps.filter((step) => / reads /.test(step.text)).map((step) => step.text), reads);
        assert.equal(steps.filter((step) => / released: /.test(step.text)).length, 3);
        assert.deepEqual(problems, []);
        await close();
      });
    }

    test('a piece sent with Ctrl+D before the program reads is a read of its own', async () => {
      const hold = holding('**/worker.js');
      const { page, problems, close } = await open(server, '?program=ring-removal-demo', { prepare: hold.prepare });
      await page.waitForSelector('body[data-state="running"]');
      await page.locator('#line').focus();
      await page.keyboard.insertText('ab');
      await page.keyboard.press('Control+D');
      await page.keyboard.insertText('c\n');
      hold.release();
      await waitAtPrompt(page, PAUSE, 4);
      const steps = await everyStep(page);
      assert.deepEqual(steps.filter((step) => / reads /.test(step.text)).map((step) => step.text),
        ['deleteNode reads "ab" from standard input', 'deleteNode reads "c\\n" from standard input']);
      assert.deepEqual(problems, []);
      await close();
    });

    test('the removal demo: the head is marked from the step whose line a printer walked from it', async () => {
      const { page, problems, close } = await open(server, '?program=ring-removal-demo');
      await waitAtPrompt(page, PAUSE, 1);
      await page.click('#answer');
      await waitAtPrompt(page, PAUSE, 2);
      const steps = await everyStep(page);
      const heads = steps.map((step) => step.nodes.find((node) => node.head)?.value ?? null);
      const marked = steps.filter((_, i) => heads[i] !== null && heads[i] !== heads[i - 1])
        .map((step) => [step.nodes.find((node) => node.head).value, step.text.replace(/:.*/, '')]);
      assert.deepEqual(marked, [0, 1, 2].map((value) => [value, 'printRingForward prints "printRingForward()']));
      assert.deepEqual(problems, []);
      await close();
    });

    test('ring-demo: the every-k-th step changes no link, and the OOPS line marks the neighbours it compares', async () => {
      const { page, problems, close } = await open(server, '');
      await waitAtPrompt(page, PROMPT, 1);
      await page.locator('#line').focus();
      await page.keyboard.type('3');
      await page.keyboard.press('Enter');
      await page.waitForSelector('body[data-state="ended"]');
      const steps = await everyStep(page);
      const read = steps.findIndex((step) => step.text === 'readK reads "3\\n" from standard input');
      const done = steps.findIndex((step) => step.text === 'main prints "deleteEveryKth() all done"');
      assert.ok(read > 0 && done > read, `read at ${read}, done at ${done}`);
      for (const step of steps.slice(read - 1)) {
        assert.deepEqual(step.links, steps[read - 1].links, step.text);
      }
      const oops = steps.find((step) => step.text.startsWith('main prints "OOPS!'));
      assert.deepEqual(
        oops.nodes.filter((node) => node.compared).map((node) => node.value),
        [1, 9],
      );
      assert.deepEqual(oops.nodes.filter((node) => node.head).map((node) => node.value), [0]);
      assert.deepEqual(oops.pointers, { 'main head': oops.nodes.find((node) => node.value === 0).address });
      assert.equal(oops.source, 'main, main.cpp');
      assert.ok(steps.filter((step) => step !== oops).every((step) => step.nodes.every((node) => !node.compared)));
      assert.deepEqual(problems, []);
      await close();
    });
  });
}

// Run in the page: what in the picture could not be told apart or read.
// Every two links' paths apart at their middles; no path through a text
// other than its own; every node off the ring further out than those on
// it; and the contrast of each line (3:1) and each text (4.5:1) with what
// is behind it.
function pictureProblems() {
  const svg = document.getElementById('ring');
  const problems = [];
  const nodes = [...svg.querySelectorAll('[data-address]')];
  const out = (node) => {
    const { e, f } = node.transform.baseVal.consolidate().matrix;
    return Math.hypot(e, f);
  };
  const ring = Math.max(0, ...nodes.filter((node) => !node.classList.contains('off')).map(out));
  for (const node of nodes.filter((node) => node.classList.contains('off'))) {
    if (out(node) <= ring) problems.push(`${node.dataset.value}, off the ring, drawn on it`);
  }
  const paths = [...svg.querySelectorAll('[data-link] path')];
  const middles = paths.map((path) => path.getPointAtLength(path.getTotalLength() / 2));
  for (let i = 0; i < paths.length; ++i) {
    for (let j = i + 1; j < paths.length; ++j) {
      if (Math.hypot(middles[i].x - middles[j].x, middles[i].y - middles[j].y) < 6) {
        const name = (path) => `${path.parentElement.dataset.from} ${path.parentElement.dataset.link}`;
        problems.push(`${name(paths[i])} and ${name(paths[j])} coincide`);
      }
    }
  }
  const texts = [...svg.querySelectorAll('text')];
  const boxOf = (text) => {
    const box = text.getBBox();
    const matrix = text.getCTM();
    const corner = (x, y) => new DOMPoint(x, y).matrixTransform(matrix);
    const [a, b] = [corner(box.x, box.y), corner(box.x + box.width, box.y + box.height)];
    return { left: Math.min(a.x, b.x), right: Math.max(a.x, b.x), top: Math.min(a.y, b.y), bottom: Math.max(a.y, b.y) };
  };
  const boxes = texts.map(boxOf);
  for (const path of paths) {
    const length = path.getTotalLength();
    const matrix = path.getCTM();
    for (let k = 0; k <= 40; ++k) {
      const p = path.getPointAtLength((length * k) / 40).matrixTransform(matrix);
      boxes.forEach((box, t) => {
        if (texts[t].parentElement !== path.parentElement && p.x > box.left && p.x < box.right && p.y > box.top && p.y < box.bottom) {
          problems.push(`a ${path.parentElement.dataset.link} link crosses "${texts[t].textContent}"`);
        }
      });
    }
  }
  const rgb = (colour) => colour.match(/[\d.]+/g).slice(0, 3).map(Number);
  const luminance = (colour) => {
    const [r, g, b] = rgb(colour).map((c) => {
      const s = c / 255;
      return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const ratio = (a, b) => {
    const [x, y] = [luminance(a), luminance(b)];
    return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05);
  };
  const page = getComputedStyle(document.body).backgroundColor;
  const behind = (element) => {
    const circle = element.closest('[data-address]')?.querySelector('circle');
    const fill = circle && getComputedStyle(circle).fill;
    return fill && fill !== 'none' ? fill : page;
  };
  for (const path of paths) {
    if (ratio(getComputedStyle(path).stroke, page) < 3) problems.push(`a ${path.parentElement.dataset.link} line below 3:1`);
  }
  for (const circle of svg.querySelectorAll('circle')) {
    if (ratio(getComputedStyle(circle).stroke, page) < 3) problems.push(`the circle of ${circle.parentElement.dataset.value} below 3:1`);
  }
  for (const text of texts) {
    if (ratio(getComputedStyle(text).fill, behind(text)) < 4.5) problems.push(`"${text.textContent}" below 4.5:1`);
  }
  return [...new Set(problems)];
}

describe('the drawing', () => {
  let server;
  before(async () => {
    server = await serve({ root: site, port: 0 });
  });
  after(() => server.close());

  for (const colorScheme of ['light', 'dark']) {
    test(`in the ${colorScheme} scheme, rings of 10 nodes down to 1 and none: links apart, texts clear and readable, nodes off the ring outside it`, async () => {
      const { page, problems, close } = await open(server, '?program=ring-removal-demo', { context: { colorScheme } });
      await waitAtPrompt(page, PAUSE, 1);
      await backTo(page, 'printRingReverse prints "printRingReverse(): 0, 9, 8, 7, 6, 5, 4, 3, 2, 1,"');
      assert.deepEqual(await page.evaluate(pictureProblems), [], 'ten nodes');
      const ten = await drawn(page);
      assert.equal(ten.links[`${at(ten, 9)} next`], at(ten, 0));
      await page.locator('#step').focus();
      await page.keyboard.press('End');
      for (let pause = 1; pause <= 9; ++pause) {
        await waitAtPrompt(page, PAUSE, pause);
        const picture = await drawn(page);
        assert.equal(picture.nodes.filter((node) => !node.off).length, 10 - pause, `at pause ${pause}`);
        assert.deepEqual(await page.evaluate(pictureProblems), [], `at pause ${pause}`);
        await page.click('#answer');
      }
      await page.waitForSelector('body[data-state="ended"]');
      await backTo(page, 'deleteNode prints "deleteNote() WARNING: cannot delete the last node: value 9"');
      assert.deepEqual(await page.evaluate(pictureProblems), [], 'one node');
      const one = await drawn(page);
      assert.equal(one.links[`${at(one, 9)} next`], at(one, 9));
      assert.equal(one.links[`${at(one, 9)} prev`], at(one, 9));
      await page.locator('#step').focus();
      await page.keyboard.press('End');
      // The last node released, no ring holds it.
      const end = await drawn(page);
      assert.ok(end.nodes.every((node) => node.freed), 'every node released');
      assert.deepEqual(end.links, {});
      assert.equal(end.label,
        `Step ${end.step + 1}: No node left. Released: 0, 1, 2, 3, 4, 5, 6, 7, 8, 9. Pointers: main.head at released 9, main.last at released 9.`);
      assert.deepEqual(await page.evaluate(pictureProblems), [], 'none');
      assert.deepEqual(problems, []);
      await close();
    });
  }

  // The link just written is drawn in where motion is welcome, and only there.
  for (const reducedMotion of ['no-preference', 'reduce']) {
    test(`with reduced motion ${reducedMotion === 'reduce' ? 'asked for, nothing' : 'not asked for, only the link written'} in the picture, its steps or its code animates`, async () => {
      const { page, close } = await open(server, '?program=ring-removal-demo', { context: { reducedMotion } });
      await waitAtPrompt(page, PAUSE, 1);
      await backTo(page, "1's prev now points at 9");
      const moving = await page.evaluate(() =>
        [...document.querySelectorAll('#memory *, #source *')]
          .filter((element) => {
            const style = getComputedStyle(element);
            return style.animationName !== 'none' || style.transitionDuration.split(',').some((d) => parseFloat(d) > 0);
          })
          .map((element) => element.closest('[data-link]')?.dataset.link ?? element.tagName));
      assert.deepEqual(moving, reducedMotion === 'reduce' ? [] : ['prev']);
      await close();
    });
  }
});
