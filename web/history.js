// The recorded steps of a run, and the controls that move over them: Back,
// Forward, a slider, and the arrow keys while one of them has focus. The
// last step is the program's state now; while it is shown, each new step
// is shown as it comes, drawn once a frame however many come in it, and at
// once when settle() is called. Moving over the steps only shows them: the
// program runs on, or waits, as it would. drawn(step, live, layout), if
// given, is called after each drawing.
import { drawStep } from './ring-drawing.js';
import { SourceView } from './source-view.js';
import { StackView } from './stack-view.js';

export class History {
  constructor({ picture, controls, narration, printed, source, stack, functions, drawn = null }) {
    this.picture = picture;
    this.drawn = drawn;
    this.controls = controls;
    this.back = controls.querySelector('[data-go="back"]');
    this.forward = controls.querySelector('[data-go="forward"]');
    this.slider = controls.querySelector('input[type="range"]');
    this.position = controls.querySelector('#position');
    this.narration = narration;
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
    this.back.addEventListener('click', () => this.go(this.shown - 1));
    this.forward.addEventListener('click', () => this.go(this.shown + 1));
    this.slider.addEventListener('input', () => this.go(Number(this.slider.value)));
    controls.addEventListener('keydown', (event) => this.key(event));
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

  go(index) {
    const to = Math.max(0, Math.min(this.steps.length - 1, index));
    if (to === this.shown) return;
    this.shown = to;
    this.announce = true;
    this.render();
  }

  key(event) {
    // The slider moves itself with the arrow keys.
    if (event.target === this.slider) return;
    const moves = { ArrowLeft: -1, ArrowDown: -1, ArrowRight: 1, ArrowUp: 1 };
    if (event.key in moves) {
      this.go(this.shown + moves[event.key]);
    } else if (event.key === 'Home') {
      this.go(0);
    } else if (event.key === 'End') {
      this.go(this.steps.length - 1);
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
    this.slider.setAttribute('aria-valuetext', count ? `step ${this.shown + 1} of ${count}` : 'no steps yet');
    // Marked, not disabled: a button that has the focus keeps it at either end.
    this.back.setAttribute('aria-disabled', String(this.shown <= 0));
    this.forward.setAttribute('aria-disabled', String(this.live || count === 0));
    this.position.textContent = count ? `Step ${this.shown + 1} of ${count}${this.live ? ' (now)' : ''}` : 'No steps yet';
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
    const layout = drawStep(this.picture, step, this.shown, this.sizes.get(step.batch));
    // Announced only when a person moves; a run's own steps are too many.
    this.narration.setAttribute('aria-live', this.announce ? 'polite' : 'off');
    this.narration.textContent = step.text ?? '';
    this.printed.textContent = step.line ? `Output line ${step.line.number}: ${step.line.text}` : 'Nothing printed yet.';
    this.stack.show(step);
    this.drawn?.(step, this.live, layout);
  }
}
