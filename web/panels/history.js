// The recorded steps of a run, and the controls that move over them: Back,
// Forward, a slider, the arrow keys while one of them has focus, Play at
// the speed chosen, and Now, which comes back to the last step. The
// last step is the program's state now; while it is shown, each new step
// is shown as it comes, drawn once a frame however many come in it, and at
// once when settle() is called. Moving over the steps only shows them: the
// program runs on, or waits, as it would. drawn(step, live, layout), if
// given, is called after each drawing; reached(end), with the length of the
// transcript the shown step had written, or null at the last step.
import { drawStep, NARROW } from './ring-drawing.js';
import { SourceView } from './source-view.js';
import { StackView } from './stack-view.js';

export class History {
  constructor({ picture, controls, narration, ran, printed, source, stack, functions, drawn = null, transcript = null, reached = null }) {
    this.picture = picture;
    this.drawn = drawn;
    this.transcript = transcript;
    this.reached = reached;
    // How far into the transcript each step's output had got, as found.
    this.reaches = [];
    this.controls = controls;
    this.back = controls.querySelector('[data-go="back"]');
    this.forward = controls.querySelector('[data-go="forward"]');
    this.slider = controls.querySelector('input[type="range"]');
    this.player = controls.querySelector('[data-go="play"]');
    this.toLive = controls.querySelector('[data-go="now"]');
    this.speed = controls.querySelector('select');
    this.timer = null;
    this.position = controls.querySelector('#position');
    this.narration = narration;
    this.ran = ran;
    this.functions = functions;
    this.printed = printed;
    this.source = new SourceView(source, functions);
    this.stack = new StackView(stack, this.source);
    this.steps = [];
    this.lines = [];
    this.shown = -1;
    // The most nodes each batch of nodes came to, by the read it followed.
    this.sizes = new Map();
    this.frame = null;
    this.redraw = false;
    this.back.addEventListener('click', () => this.move(this.shown - 1));
    this.forward.addEventListener('click', () => this.move(this.shown + 1));
    this.slider.addEventListener('input', () => this.move(Number(this.slider.value)));
    this.player.addEventListener('click', () => (this.playing ? this.pause() : this.play()));
    this.toLive.addEventListener('click', () => this.now());
    controls.addEventListener('keydown', (event) => this.key(event));
    // The picture takes the shape of the screen's width, drawn again when it
    // crosses over.
    this.narrow = matchMedia(NARROW);
    this.narrow.addEventListener('change', () => this.render());
    this.render();
  }

  get live() {
    return this.shown === this.steps.length - 1;
  }

  // A run started again from the start repeats the steps already recorded:
  // only those past them are new.
  record(index, step) {
    if (index < this.steps.length) return;
    const following = this.live;
    const line = step.kind === 'print' ? { number: this.lines.length + 1, text: step.printed } : this.lines.at(-1);
    if (step.kind === 'print') this.lines.push(line);
    // A step that holds no nodes holds the changes to the nodes before.
    const { changes, ...rest } = step;
    let nodes = step.nodes ?? this.steps.at(-1)?.nodes ?? [];
    if (changes) {
      nodes = [...nodes];
      for (const [place, node] of changes) nodes[place] = node;
    }
    this.steps.push({ ...rest, nodes, line });
    this.sizes.set(step.batch, Math.max(this.sizes.get(step.batch) ?? 0, nodes.length));
    if (following) {
      this.shown = this.steps.length - 1;
      this.announce = false;
      this.redraw = true;
    }
    this.frame ??= requestAnimationFrame(() => this.settle());
  }

  // Draws now what is still to be drawn; with no step new to show, only the
  // controls change.
  settle() {
    if (this.frame === null) return;
    cancelAnimationFrame(this.frame);
    this.frame = null;
    if (this.redraw) {
      this.render();
    } else {
      this.updateControls();
    }
  }

  get playing() {
    return this.timer !== null;
  }

  // From the step shown, or from the first if the last is shown, a step at
  // a time until the last.
  play() {
    if (this.steps.length < 2) return;
    if (this.live) this.go(0);
    const tick = () => {
      // Of the steps played only the one Play stops at is announced.
      this.go(this.shown + 1, this.shown + 2 >= this.steps.length);
      this.timer = this.live ? null : setTimeout(tick, 1000 / Number(this.speed.value));
      if (!this.timer) this.updateControls();
    };
    this.timer = setTimeout(tick, 1000 / Number(this.speed.value));
    this.updateControls();
  }

  pause() {
    const stopped = this.playing;
    clearTimeout(this.timer);
    this.timer = null;
    if (stopped) {
      this.announce = true;
      this.render();
    } else {
      this.updateControls();
    }
  }

  now() {
    this.pause();
    this.go(this.steps.length - 1);
    this.inView();
  }

  // A move the learner makes stops Play.
  move(index) {
    if (this.playing) this.pause();
    this.go(index);
    this.inView();
  }

  // The picture, the controls and what the step did, on screen together
  // where the screen holds them, as on a phone after a tap; where it does
  // not, as a large ring's frame may not, the controls and what the step
  // did, under as much of the picture as fits.
  inView() {
    // A phone's visual viewport, what is on screen, may be shorter than
    // its layout viewport.
    const height = globalThis.visualViewport?.height ?? innerHeight;
    const top = this.picture.getBoundingClientRect().top;
    const bottom = this.narration.getBoundingClientRect().bottom;
    if (bottom > height || bottom - top > height) {
      scrollBy({ top: Math.ceil(bottom - height), behavior: 'instant' });
    } else if (top < 0) {
      scrollBy({ top, behavior: 'instant' });
    }
  }

  go(index, announce = true) {
    if (this.steps.length === 0) return;
    const to = Math.max(0, Math.min(this.steps.length - 1, index));
    if (to === this.shown) return;
    this.shown = to;
    this.announce = announce;
    this.render();
  }

  key(event) {
    // The slider and the speed move themselves with the arrow keys.
    if (event.target === this.slider || event.target === this.speed) return;
    const moves = { ArrowLeft: -1, ArrowDown: -1, ArrowRight: 1, ArrowUp: 1 };
    if (event.key in moves) {
      this.move(this.shown + moves[event.key]);
    } else if (event.key === 'Home') {
      this.move(0);
    } else if (event.key === 'End') {
      this.move(this.steps.length - 1);
    } else {
      return;
    }
    event.preventDefault();
  }

  updateControls() {
    const count = this.steps.length;
    this.slider.max = String(Math.max(0, count - 1));
    this.slider.value = String(Math.max(0, this.shown));
    this.slider.disabled = count < 2;
    for (const control of [this.back, this.forward, this.player, this.speed, this.toLive]) control.disabled = count === 0;
    this.player.textContent = this.playing ? 'Pause' : 'Play';
    this.toLive.setAttribute('aria-disabled', String(this.live || count === 0));
    this.slider.setAttribute('aria-valuetext', count ? `step ${this.shown + 1} of ${count}` : 'no steps yet');
    // Marked, not disabled: a button that has the focus keeps it at either end.
    this.back.setAttribute('aria-disabled', String(this.shown <= 0));
    this.forward.setAttribute('aria-disabled', String(this.live || count === 0));
    this.position.textContent = count ? `Step ${this.shown + 1} of ${count}${this.live ? ' (now)' : ''}` : 'No steps yet';
  }

  // Where the output of step index ends in the transcript: after the line
  // it printed, found after where the step before ended, or after the line
  // it read, if its echo comes right there (a line typed ahead was echoed
  // earlier, and its text may recur in later output); a step that wrote and
  // read nothing ends where the one before did. Only a step before the
  // last is asked, whose output has all come.
  reach(index) {
    const text = this.transcript?.() ?? '';
    for (let i = this.reaches.length; i <= index; ++i) {
      const from = this.reaches[i - 1] ?? 0;
      const step = this.steps[i];
      const read = step.kind === 'read' ? step.text?.match(/reads (".*") from standard input/) : null;
      const wrote = step.kind === 'print' ? step.printed : read ? JSON.parse(read[1]) : null;
      let echo = from;
      while (text[echo] === ' ') echo += 1;
      const found = !wrote ? -1 : read ? (text.startsWith(wrote, echo) ? echo : -1) : text.indexOf(wrote, from);
      let end = found < 0 ? from : found + wrote.length;
      if (found >= 0 && step.kind === 'print' && text[end] === '\n') end += 1;
      this.reaches.push(end);
    }
    return this.reaches[index];
  }

  // The statement that made the step, in its function, as the source has it.
  statement(at) {
    const info = at ? this.functions[at.fn] : null;
    const code = info?.text[at.line - info.first]?.trim();
    if (!code) return [];
    const shown = document.createElement('code');
    shown.textContent = code;
    return [`Ran ${info.name}, line ${at.line}: `, shown];
  }

  render() {
    if (this.frame !== null) {
      cancelAnimationFrame(this.frame);
      this.frame = null;
    }
    this.redraw = false;
    this.updateControls();
    const step = this.steps[this.shown];
    if (!step) {
      this.stack.show(null);
      this.narration.textContent = 'The program has not made a node yet.';
      return;
    }
    const layout = drawStep(this.picture, step, this.shown, this.sizes.get(step.batch), this.narrow.matches);
    // Announced only when a person moves; a run's own steps are too many.
    this.narration.setAttribute('aria-live', this.announce ? 'polite' : 'off');
    this.narration.textContent = step.text ?? '';
    this.ran.setAttribute('aria-live', this.announce ? 'polite' : 'off');
    this.ran.replaceChildren(...this.statement(step.at));
    this.printed.textContent = step.line ? `Output line ${step.line.number}: ${step.line.text}` : 'Nothing printed yet.';
    this.stack.show(step);
    this.reached?.(this.live ? null : this.reach(this.shown));
    this.drawn?.(step, this.live, layout);
  }
}
