// Shows, in #source, the function that made a step, as the build took it
// from the project's files, with that step's statement marked.
export class SourceView {
  constructor(container, functions) {
    this.container = container;
    this.functions = functions;
    this.shown = null;
    this.revealing = null;
    this.heading = container.querySelector('h2');
    this.code = container.querySelector('pre');
  }

  show(at) {
    const info = at ? this.functions[at.fn] : null;
    if (!info) {
      this.shown = null;
      this.heading.textContent = 'Source';
      this.code.replaceChildren();
      return;
    }
    if (this.shown !== at.fn) {
      this.shown = at.fn;
      this.heading.textContent = `${info.name}, ${info.file}`;
      this.code.replaceChildren(
        ...info.text.map((line, i) => {
          const row = document.createElement('code');
          row.dataset.line = String(info.first + i);
          row.textContent = `${line}\n`;
          return row;
        }),
      );
    }
    for (const row of this.code.children) {
      if (Number(row.dataset.line) === at.line) {
        row.setAttribute('aria-current', 'step');
      } else {
        row.removeAttribute('aria-current');
      }
    }
    this.reveal();
  }

  // Scrolls the listing, never the page, to the marked line, in the next
  // frame: read now, its rows' places would cost a layout of their own.
  reveal() {
    this.revealing ??= requestAnimationFrame(() => {
      this.revealing = null;
      const marked = this.code.querySelector('[aria-current]');
      if (!marked) return;
      const top = marked.offsetTop - this.code.offsetTop;
      if (top < this.code.scrollTop || top + marked.offsetHeight > this.code.scrollTop + this.code.clientHeight) {
        this.code.scrollTop = Math.max(0, top - this.code.clientHeight / 3);
      }
    });
  }
}
