// ring-lab on the page, worked from its picture and its forms, and the link
// to a state opened again, in Debian's chromium, served with and without
// the headers that make the page cross-origin isolated:
//   node --test tests/web/lab_test.mjs
// with RING_WEB (the assembled page) and RING_NPM_DIR (where npm put
// playwright-core) set; CHROMIUM names the browser if not /usr/bin/chromium
// (chromium.mjs).
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { serve } from '../../web/serve.mjs';
import { drawn, LAB_PROMPT, open } from './chromium.mjs';

const LAB = '?program=ring-lab';
const START = 'printRingForward(): 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, \nprintRingReverse(): 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, \n';

const transcript = (page) => page.locator('#transcript').textContent();

// Until the lab has shown its prompt count times and waits there, its
// controls ready for a command.
async function atPrompt(page, count) {
  await page.waitForFunction(([prompt, times]) => {
    const shown = document.getElementById('transcript').textContent.split(prompt).length - 1;
    return document.body.dataset.state === 'waiting' && shown === times &&
      document.querySelector('#new-ring button').getAttribute('aria-disabled') === 'false';
  }, [LAB_PROMPT, count]);
}

// The button of the lab's node number, by its accessible name.
const nodeButton = (page, number) => page.getByRole('button', { name: new RegExp(`^Node ${number}, `) });

const buttonNames = (page) =>
  page.getByRole('toolbar', { name: 'Nodes of the ring' }).getByRole('button').evaluateAll((all) => all.map((b) => b.getAttribute('aria-label')));

// From node number's button and its form: remove it, or set its next or
// prev to the node numbered to (or 'null').
async function act(page, number, what, to) {
  await nodeButton(page, number).click();
  if (what === 'remove') {
    await page.getByRole('button', { name: `Remove node ${number}` }).click();
  } else {
    await page.getByLabel(`Node ${number}'s ${what}:`).selectOption(String(to));
    await page.getByRole('button', { name: `Set ${what}` }).click();
  }
}

async function newRing(page, values) {
  await page.getByLabel('Values of a new ring').fill(values);
  await page.getByLabel('Values of a new ring').press('Enter');
}

// Everything the page shows of a state that its link must give back.
async function state(page) {
  return {
    transcript: await transcript(page),
    picture: await drawn(page),
    position: await page.locator('#position').textContent(),
    status: await page.locator('#status').textContent(),
    narration: await page.locator('#narration').textContent(),
  };
}

const servers = {};
before(async () => {
  for (const isolation of [true, false]) {
    servers[isolation] = await serve({ root: process.env.RING_WEB, port: 0, isolation });
  }
});
after(() => Object.values(servers).forEach((server) => server.close()));

// The link of the state shown, opened in both serving modes: the same state.
async function reopensTheSame(page, settled) {
  const shown = await state(page);
  const link = await page.locator('#permalink').getAttribute('href');
  for (const isolation of [true, false]) {
    const again = await open(servers[isolation], link);
    await settled(again.page);
    assert.deepEqual(await state(again.page), shown, `${link}, ${isolation ? '' : 'not '}isolated`);
    assert.equal(await again.page.locator('#permalink').getAttribute('href'), link);
    assert.deepEqual(again.problems, []);
    await again.close();
  }
  return new URLSearchParams(link);
}

for (const isolation of [true, false]) {
  describe(isolation ? 'served cross-origin isolated' : 'served without the isolation headers', () => {
    test('a ring from the form, a link broken from the picture, the lab\'s refusal, a null link drawn, and the link to it reopened', async () => {
      const { page, problems, close } = await open(servers[isolation], LAB);
      await atPrompt(page, 1);
      await newRing(page, '1 2 3 4');
      await atPrompt(page, 2);
      const made = await drawn(page);
      assert.deepEqual(made.nodes.map((node) => node.value), [1, 2, 3, 4]);
      const at = made.nodes.map((node) => node.address);
      at.forEach((address, i) => {
        assert.equal(made.links[`${address} next`], at[(i + 1) % 4]);
        assert.equal(made.links[`${address} prev`], at[(i + 3) % 4]);
      });
      assert.deepEqual(await buttonNames(page), [
        'Node 0, value 1: next node 1, prev node 3',
        'Node 1, value 2: next node 2, prev node 0',
        'Node 2, value 3: next node 3, prev node 1',
        'Node 3, value 4: next node 0, prev node 2',
      ]);

      await act(page, 3, 'next', 3);
      await atPrompt(page, 3);
      const broken = await drawn(page);
      assert.equal(broken.links[`${at[3]} next`], at[3]);
      assert.equal(await nodeButton(page, 3).getAttribute('aria-label'), 'Node 3, value 4: next node 3, prev node 2');

      await act(page, 1, 'remove');
      await atPrompt(page, 4);
      // Refused, nothing changed: no node released, no link written.
      const refused = await drawn(page);
      assert.deepEqual(refused.nodes, broken.nodes);
      assert.deepEqual(refused.links, broken.links);

      await act(page, 1, 'prev', 'null');
      await atPrompt(page, 5);
      const nulled = await drawn(page);
      assert.equal(nulled.links[`${at[1]} prev`], '0x0');
      assert.equal(await page.locator(`#ring [data-from="${at[1]}"][data-link="prev"] text`).textContent(), 'null');

      // Each command shown as typed, and the refusal as the lab wrote it on
      // standard error.
      const typed = `${START}lab> new 1 2 3 4\nlab: a new ring of 4 nodes, head node 0\n` +
        "lab> next 3 3\nlab: node 3's next is now node 3\nlab> remove 1\n";
      const text = await transcript(page);
      assert.ok(text.startsWith(typed), text);
      assert.match(text.slice(typed.length), /^ring-lab: remove 1 refused: [^\n]+\nlab> prev 1 null\nlab: node 1's prev is now null\nlab> $/);

      const link = await reopensTheSame(page, (again) => atPrompt(again, 5));
      assert.equal(link.get('program'), 'ring-lab');
      assert.equal(link.get('input'), 'new 1 2 3 4\nnext 3 3\nremove 1\nprev 1 null');
      assert.equal(link.has('step'), false);
      assert.deepEqual(problems, []);
      await close();
    });

    test('the nodes keep the lab\'s numbers past a removal and a refused new, and take no command at a pause or an earlier step', async () => {
      const { page, problems, close } = await open(servers[isolation], LAB);
      await atPrompt(page, 1);
      await newRing(page, '7 7 7');
      await atPrompt(page, 2);
      await act(page, 1, 'remove');
      await page.waitForSelector('#answer:not([hidden])');
      await page.waitForSelector('body[data-state="waiting"]');
      // At deleteNode's pause a command would be taken for its key.
      const paused = await transcript(page);
      assert.equal(await nodeButton(page, 0).getAttribute('aria-disabled'), 'true');
      await nodeButton(page, 0).click({ force: true });
      const why = await page.locator('#lab-note').textContent();
      assert.match(why, /pause/);
      assert.equal(await page.locator('#lab-said').textContent(), why);
      await page.evaluate(() => { document.getElementById('lab-said').textContent = ''; });
      await newRing(page, '8');
      assert.equal(await page.locator('#lab-said').textContent(), why);
      assert.equal(await page.locator('#node-menu').isHidden(), true);
      assert.equal(await transcript(page), paused);
      await page.click('#answer');
      await atPrompt(page, 3);
      // At the prompt its key would be taken for a command.
      assert.equal(await page.locator('#answer').isDisabled(), true);

      await newRing(page, '4 x 5');
      await atPrompt(page, 4);
      assert.match(await transcript(page), /lab> new 4 x 5\nring-lab: [^\n]+\nlab> $/);
      assert.deepEqual(await buttonNames(page), [
        'Node 0, value 7: next node 2, prev node 2',
        'Node 2, value 7: next node 0, prev node 0',
      ]);
      await nodeButton(page, 2).click();
      assert.deepEqual(await page.getByLabel("Node 2's next:").locator('option').allTextContents(),
        ['node 0 (value 7)', 'node 2 (value 7)', 'null']);
      await page.getByLabel("Node 2's next:").selectOption('2');
      await page.getByRole('button', { name: 'Set next' }).click();
      await atPrompt(page, 5);
      assert.match(await transcript(page), /lab> next 2 2\nlab: node 2's next is now node 2\nlab> $/);

      // An earlier step has no buttons: its nodes may be no longer the lab's.
      await page.getByRole('button', { name: 'Back' }).click();
      assert.equal(await page.getByRole('toolbar', { name: 'Nodes of the ring' }).count(), 0);
      await page.getByRole('button', { name: 'Forward' }).click();
      assert.equal(await nodeButton(page, 2).getAttribute('aria-disabled'), 'false');
      assert.deepEqual(problems, []);
      await close();
    });

    test('a link to a released node is shown so in its node\'s form, and is set only once a node is chosen', async () => {
      // Node 4, taken off the ring, still points at node 1 once 1 is removed.
      const lines = ['new 1 2 3 4 5', 'next 3 0', 'prev 0 3', 'next 4 1', 'remove 1', 'y'];
      const { page, problems, close } = await open(servers[isolation],
        `${LAB}&input=${encodeURIComponent(lines.join('\n'))}`);
      await atPrompt(page, 6);
      await nodeButton(page, 4).click();
      const next = page.getByLabel("Node 4's next:");
      assert.equal(await next.locator('option:checked').textContent(), 'a released node');
      assert.equal(await next.locator('option:checked').isDisabled(), true);
      const before = await transcript(page);
      await page.getByRole('button', { name: 'Set next' }).click();
      assert.equal(await transcript(page), before);
      await next.selectOption('null');
      await page.getByRole('button', { name: 'Set next' }).click();
      await atPrompt(page, 7);
      assert.match(await transcript(page), /lab> next 4 null\nlab: node 4's next is now null\nlab> $/);
      assert.deepEqual(problems, []);
      await close();
    });

    // What else a link holds: the step shown, and the end of the input.
    for (const { name, done, settled, query } of [
      {
        name: 'an earlier step shown',
        done: async (page) => {
          for (let back = 0; back < 3; ++back) await page.getByRole('button', { name: 'Back' }).click();
        },
        settled: (page) => page.waitForFunction(() => document.body.dataset.state === 'waiting' &&
          !document.getElementById('position').textContent.endsWith('(now)')),
        query: (link, steps) => assert.equal(link.get('step'), String(steps - 3)),
      },
      {
        name: 'the input ended with Ctrl+D',
        done: async (page) => {
          await page.locator('#line').focus();
          await page.keyboard.press('Control+D');
          await page.waitForSelector('body[data-state="ended"]');
        },
        settled: (page) => page.waitForSelector('body[data-state="ended"]'),
        query: (link) => assert.equal(link.get('end'), '1'),
      },
    ]) {
      test(`the link to the lab with ${name} reopens the same`, async () => {
        const { page, problems, close } = await open(servers[isolation], LAB);
        await atPrompt(page, 1);
        await page.locator('#line').focus();
        await page.keyboard.type('new 1 2 3');
        await page.keyboard.press('Enter');
        await atPrompt(page, 2);
        await act(page, 0, 'next', 2);
        await atPrompt(page, 3);
        const steps = Number(await page.locator('#step').getAttribute('max')) + 1;
        await done(page);
        const link = await reopensTheSame(page, settled);
        assert.equal(link.get('input'), 'new 1 2 3\nnext 0 2');
        query(link, steps);
        assert.deepEqual(problems, []);
        await close();
      });
    }
  });
}
