// What a learner can do to ring-lab's ring without typing. At the last
// step, each live node drawn has a button over it that opens a form of what
// can be done to that node: remove it, or set its next or its prev to a
// node or to null. Another form makes a new ring of the values typed in it.
// Each of them only types its command into the terminal, as a line; the lab
// does the rest, and the picture shows what it did.
//
// A node's number is the lab's own: the lab numbers the nodes of a ring in
// the order its new made them, and a step holds those nodes and no others,
// in that order (trace.js), so a node's place in the step is its number.

const NOTES = {
  ready:
    'Each node of the ring is a button: choose one to remove it or to set its next or prev. That, like New ring, types its command into the terminal.',
  pause: "ring-lab waits at deleteNode's pause: answer it (a key and Enter) before the next command.",
  busy: 'ring-lab is busy: the nodes take a command at its prompt.',
  ended: 'ring-lab reads no more commands.',
  earlier: 'An earlier step is shown: the nodes take commands at the last step.',
};

export class LabControls {
  // overlay lies over the picture, which drawStep lays out; menu and maker
  // are the two forms, note says what the controls can do now, and said, a
  // live region, says it again when one is used that cannot act. enter(line)
  // types a line. Focus goes to fallback when the control that has it goes.
  constructor({ overlay, menu, maker, note, said, fallback }, enter) {
    Object.assign(this, { overlay, menu, maker, note, said, fallback, enter });
    this.buttons = new Map();
    this.step = null;
    this.live = false;
    this.layout = null;
    // "ready" at the lab's prompt, "pause", "busy" or "ended".
    this.state = 'busy';
    this.open = null;
    // The node whose button is the toolbar's one stop for Tab.
    this.current = 0;
    this.legend = menu.querySelector('legend');
    this.remove = menu.querySelector('[data-do="remove"]');
    this.selects = { next: menu.querySelector('#next-to'), prev: menu.querySelector('#prev-to') };
    this.values = maker.querySelector('input');
    this.make = maker.querySelector('button');
    overlay.addEventListener('keydown', (event) => this.key(event));
    menu.addEventListener('keydown', (event) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        this.closeMenu(true);
      }
    });
    menu.addEventListener('click', (event) => this.chosen(event.target.closest('button')?.dataset.do));
    maker.addEventListener('submit', (event) => {
      event.preventDefault();
      if (this.ready) {
        this.enter(['new', ...this.values.value.split(/[\s,]+/).filter((v) => v !== '')].join(' '));
      } else {
        this.refuse();
      }
    });
    for (const element of [overlay, maker, note]) element.hidden = false;
  }

  get ready() {
    return this.live && this.state === 'ready';
  }

  // The step drawn, whether it is the last, and where drawStep put its nodes.
  show(step, live, layout) {
    Object.assign(this, { step, live, layout });
    this.render();
  }

  stand(state) {
    if (state !== this.state) {
      this.state = state;
      this.render();
    }
  }

  // The number of the live node at address, or null.
  numberAt(address) {
    const number = this.step.nodes.findIndex((node) => !node.freed && node.address === address);
    return number < 0 ? null : number;
  }

  linkText(address) {
    if (address === 0) return 'null';
    const number = this.numberAt(address);
    if (number !== null) return `node ${number}`;
    return this.step.nodes.some((node) => node.address === address) ? 'a released node' : 'memory that holds no node';
  }

  nameOf(node, number) {
    return `Node ${number}, value ${node.value}: next ${this.linkText(node.next)}, prev ${this.linkText(node.prev)}`;
  }

  render() {
    const shown = this.step !== null && this.live && this.state !== 'ended';
    this.overlay.hidden = !shown;
    this.note.textContent = NOTES[this.live || this.step === null ? this.state : 'earlier'];
    this.make.setAttribute('aria-disabled', String(!this.ready));
    const kept = new Set();
    if (shown) {
      const { halfX, halfY, places } = this.layout;
      this.step.nodes.forEach((node, number) => {
        if (node.freed) return;
        kept.add(number);
        const button = this.buttons.get(number) ?? this.made(number);
        const { x, y } = places.get(node);
        button.style.left = `${((x + halfX) / (2 * halfX)) * 100}%`;
        button.style.top = `${((y + halfY) / (2 * halfY)) * 100}%`;
        button.style.width = `max(44px, ${(64 / (2 * halfX)) * 100}%)`;
        button.setAttribute('aria-label', this.nameOf(node, number));
        button.setAttribute('aria-disabled', String(!this.ready));
        button.setAttribute('aria-expanded', String(this.open === number));
      });
    }
    for (const [number, button] of this.buttons) {
      if (kept.has(number)) continue;
      if (button === document.activeElement) this.fallback.focus();
      button.remove();
      this.buttons.delete(number);
    }
    if (!kept.has(this.current)) this.current = kept.size ? Math.min(...kept) : 0;
    for (const [number, button] of this.buttons) button.tabIndex = number === this.current ? 0 : -1;
    if (this.open !== null && !(this.ready && kept.has(this.open))) this.closeMenu(false);
  }

  made(number) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'node-button';
    button.dataset.number = String(number);
    button.setAttribute('aria-controls', 'node-menu');
    button.addEventListener('click', () => this.pressed(number));
    button.addEventListener('focus', () => this.rove(number));
    // The number a command names the node by, shown below it; the button's
    // name says it too.
    const label = document.createElement('span');
    label.className = 'node-number';
    label.textContent = `node ${number}`;
    button.append(label);
    // In the order of the numbers, which is the order of the arrow keys.
    const after = [...this.buttons.keys()].filter((other) => other > number).sort((a, b) => a - b)[0];
    this.overlay.insertBefore(button, after === undefined ? null : this.buttons.get(after));
    this.buttons.set(number, button);
    return button;
  }

  rove(number) {
    this.current = number;
    for (const [other, button] of this.buttons) button.tabIndex = other === number ? 0 : -1;
  }

  // The arrow keys, Home and End move between the nodes' buttons.
  key(event) {
    const numbers = [...this.buttons.keys()].sort((a, b) => a - b);
    const at = numbers.indexOf(Number(event.target.dataset.number));
    if (at < 0) return;
    const moves = { ArrowRight: at + 1, ArrowDown: at + 1, ArrowLeft: at - 1, ArrowUp: at - 1, Home: 0, End: numbers.length - 1 };
    if (event.key === 'Escape' && this.open !== null) {
      this.closeMenu(true);
    } else if (event.key in moves) {
      const to = numbers[(moves[event.key] + numbers.length) % numbers.length];
      this.buttons.get(to).focus();
    } else {
      return;
    }
    event.preventDefault();
  }

  // A live region announces a text only as it changes.
  refuse() {
    this.said.textContent = '';
    this.said.textContent = this.note.textContent;
  }

  pressed(number) {
    if (!this.ready) {
      this.refuse();
      return;
    }
    if (this.open === number) {
      this.closeMenu(true);
    } else {
      this.openMenu(number);
    }
  }

  openMenu(number) {
    this.open = number;
    const node = this.step.nodes[number];
    this.legend.textContent = `Node ${number}, value ${node.value}`;
    this.remove.textContent = `Remove node ${number}`;
    for (const [kind, select] of Object.entries(this.selects)) {
      select.labels[0].textContent = `Node ${number}'s ${kind}:`;
      const options = this.step.nodes.flatMap((other, m) =>
        other.freed ? [] : [new Option(`node ${m} (value ${other.value})`, String(m))]);
      select.replaceChildren(...options, new Option('null', 'null'));
      const link = node[kind];
      const target = this.numberAt(link);
      if (link !== 0 && target === null) {
        // A link the lab cannot name is shown as it is, and is no choice.
        const current = new Option(this.linkText(link), '');
        current.disabled = true;
        select.prepend(current);
      }
      select.value = link === 0 ? 'null' : String(target ?? '');
    }
    for (const [other, button] of this.buttons) button.setAttribute('aria-expanded', String(other === number));
    this.menu.hidden = false;
    this.remove.focus();
  }

  // The focus goes back to the node's button with back, or if it was in the
  // menu.
  closeMenu(back) {
    const number = this.open;
    const within = this.menu.contains(document.activeElement);
    this.open = null;
    this.menu.hidden = true;
    this.buttons.get(number)?.setAttribute('aria-expanded', 'false');
    if (within || back) {
      (this.buttons.get(number) ?? this.fallback).focus();
    }
  }

  chosen(what) {
    const number = this.open;
    if (!what || number === null) return;
    if (what === 'close') {
      this.closeMenu(true);
      return;
    }
    if (what !== 'remove' && this.selects[what].value === '') {
      this.selects[what].focus();
      return;
    }
    const command = what === 'remove' ? `remove ${number}` : `${what} ${number} ${this.selects[what].value}`;
    this.closeMenu(true);
    this.enter(command);
  }
}
