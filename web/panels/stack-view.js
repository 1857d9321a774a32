// Shows, in #stack, the frames of a step's call stack, innermost first,
// each a button that shows its function in #source with its line marked,
// and under it the variables the call has stored into, with their values.
// The frame shown is marked aria-current; a new step shows the frame of its
// statement again.
import { hex } from '../common/hex.js';

// A variable's value as its frame holds it; a pointer that holds a node's
// address says which node, and whether it was released.
function valueOf({ kind, value }, nodes) {
  if (kind === 'int' || kind === 'unsigned') return String(value);
  if (kind === 'bool') return String(value);
  if (value === 0) return 'null';
  if (kind !== 'node') return hex(value);
  const all = nodes.filter((node) => node.address === value);
  const node = all.find((n) => !n.freed) ?? all.at(-1);
  if (!node) return `${hex(value)}, no node`;
  return `${hex(value)}, ${node.freed ? 'released node' : 'node'} ${node.value}`;
}

export class StackView {
  constructor(container, source) {
    this.list = container.querySelector('ol');
    this.source = source;
    this.frames = [];
    this.list.addEventListener('click', (event) => {
      const item = event.target.closest('li');
      if (item) this.choose(this.frames[[...this.list.children].indexOf(item)]);
    });
  }

  show(step) {
    // The frames are made anew each step: a frame that had the focus gives
    // it to the frame of its function, or else at its place, so that the
    // focus is not lost to the page.
    const focused = [...this.list.children].findIndex((item) => item.contains(document.activeElement));
    const focusedName = this.frames[focused]?.name;
    this.frames = step?.stack ?? [];
    this.list.replaceChildren(
      ...this.frames.map((frame, i) => {
        const item = document.createElement('li');
        item.dataset.function = frame.name;
        item.dataset.line = String(frame.line);
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = `${frame.name}, line ${frame.line}`;
        button.setAttribute('aria-label', `${frame.name}, line ${frame.line}${i === 0 ? ', innermost' : i === this.frames.length - 1 ? ', outermost' : ''}`);
        item.append(button);
        if (frame.variables?.length) {
          const list = document.createElement('ul');
          list.className = 'variables';
          list.setAttribute('aria-label', `Variables of ${frame.name}`);
          for (const variable of frame.variables) {
            const row = document.createElement('li');
            row.dataset.variable = variable.name;
            row.textContent = `${variable.name} = ${valueOf(variable, step.nodes)}`;
            list.append(row);
          }
          item.append(list);
        }
        return item;
      }),
    );
    if (focused >= 0) {
      const same = this.frames.findIndex((frame) => frame.name === focusedName);
      this.list.children[same >= 0 ? same : Math.min(focused, this.frames.length - 1)]?.querySelector('button').focus();
    }
    const at = step?.at;
    this.choose(this.frames.find((frame) => frame.fn === at?.fn && frame.line === at?.line) ?? at ?? null);
  }

  choose(frame) {
    [...this.list.children].forEach((item, i) => {
      const button = item.querySelector('button');
      if (this.frames[i] === frame) {
        button.setAttribute('aria-current', 'true');
      } else {
        button.removeAttribute('aria-current');
      }
    });
    this.source.show(frame);
  }
}
