// The recorded steps of a run, and the controls that move over them: Back,
// Forward, a slider, and the arrow keys while one of them has focus. The
// last step is the program's state now; while it is shown, each new step
// is shown as it comes. Moving over the steps only shows them: the program
// runs on, or waits, as it would.
import { drawStep } from './ring-drawing.js';
import { SourceView } from './source-view.js';

export class History {
  constructor({ picture, controls, narration, printed, source, functions }) {
    this.picture = picture;
    this.controls = controls;
    this.back = controls.querySelector('[data-go="back"]');
    this.forward = controls.querySelector('[data-go="forward"]');
    this.slider = controls.querySelector('input[type="range"]');
    this.position = controls.querySelector('#position');
    this.narration = narration;
    this.printed = printed;
    this.source = new SourceView(source, functions);
    this.steps = [];
    this.lines = [];
    this.shown = -1;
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
    this.steps.push({ ...step, line });
    if (following) {
      this.shown = this.steps.length - 1;
      this.announce = false;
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
    this.updateControls();
    const step = this.steps[this.shown];
    if (!step) {
      this.narration.textContent = 'The program has not made a node yet.';
      return;
    }
    drawStep(this.picture, step, this.shown, this.steps.at(-1).nodes.length);
    // Announced only when a person moves; a run's own steps are too many.
    this.narration.setAttribute('aria-live', this.announce ? 'polite' : 'off');
    this.narration.textContent = step.text ?? '';
    this.printed.textContent = step.line ? `Output line ${step.line.number}: ${step.line.text}` : 'Nothing printed yet.';
    this.source.show(step.at);
  }
}
