// The page's terminal, a tty in canonical mode. #transcript holds what the
// program wrote and the echo of every line typed; the line being edited is a
// text field drawn after it, so keys, input methods, paste and on-screen
// keyboards all edit it and nothing before it. Enter, or a line end that
// arrives in the text, echoes the line and hands it on whole, newline
// included; Ctrl+D hands on the line so far without one, and at an empty
// line ends input.
export class Terminal {
  // screen holds transcript and field; line(text) is given each line as it
  // is sent, end() is called at the end of input.
  constructor({ screen, transcript, field }, { line, end }) {
    Object.assign(this, { screen, transcript, field, line, end });
    // All the transcript holds, as one string.
    this.text = '';
    this.fits = CSS.supports('field-sizing', 'content');
    field.addEventListener('keydown', (event) => this.key(event));
    field.addEventListener('input', () => this.edited());
    ['keyup', 'pointerup', 'select', 'focus'].forEach((type) =>
      field.addEventListener(type, () => this.placeCursor()));
    document.addEventListener('selectionchange', () => this.placeCursor());
    // A click or tap anywhere on the screen puts the focus in the field,
    // unless it selected some of the transcript to copy.
    screen.addEventListener('click', () => {
      if (document.getSelection().isCollapsed) {
        field.focus();
      }
    });
  }

  // What the program writes, shown as it comes.
  write(text) {
    this.text += text;
    this.transcript.append(text);
    this.scroll();
  }

  // Text as if typed at the end of the line being edited.
  type(text) {
    this.field.value += text;
    this.edited();
  }

  // A line as if typed and sent with Enter, with no line end in it: the line
  // being edited, if any, is put back after it.
  enter(text) {
    if (this.field.readOnly) {
      return;
    }
    const draft = this.field.value;
    this.send(`${text}\n`);
    this.field.value = draft;
    this.fit();
  }

  // What the transcript holds past offset is drawn dimmed; null dims none.
  // A highlight leaves the live region's text as it is.
  dimAfter(offset) {
    if (!globalThis.CSS?.highlights) return;
    CSS.highlights.delete('later');
    if (offset === null || offset >= this.text.length) return;
    const range = new Range();
    let at = 0;
    for (const node of this.transcript.childNodes) {
      const length = node.textContent.length;
      if (at + length > offset) {
        range.setStart(node, offset - at);
        break;
      }
      at += length;
    }
    range.setEnd(this.transcript, this.transcript.childNodes.length);
    CSS.highlights.set('later', new Highlight(range));
  }

  // Nothing reads any more: the line can no longer be edited.
  close() {
    this.field.readOnly = true;
    this.screen.classList.add('closed');
  }

  key(event) {
    if (this.field.readOnly || event.isComposing || event.altKey || event.metaKey) {
      return;
    }
    if (event.key === 'Enter' && !event.ctrlKey) {
      event.preventDefault();
      this.send(`${this.field.value}\n`);
    } else if (event.ctrlKey && event.key.toLowerCase() === 'd') {
      event.preventDefault();
      if (this.field.value === '') {
        this.end();
      } else {
        this.send(this.field.value);
      }
    }
  }

  // Each complete line goes on; what follows the last line end stays.
  edited() {
    const lines = this.field.value.split('\n');
    const rest = lines.pop();
    if (lines.length > 0) {
      this.field.value = '';
      lines.forEach((text) => this.send(`${text}\n`));
      this.field.value = rest;
    }
    this.fit();
  }

  send(text) {
    if (this.field.readOnly) {
      return;
    }
    this.field.value = '';
    this.fit();
    this.text += text;
    this.transcript.append(text);
    this.scroll();
    this.line(text);
  }

  fit() {
    if (!this.fits) {
      this.field.style.width = `${[...this.field.value].length + 1}ch`;
    }
    this.placeCursor();
  }

  // The block cursor stands for the caret at the end of the line; the
  // field's own caret shows only where the caret is anywhere else.
  placeCursor() {
    const { selectionStart, selectionEnd, value } = this.field;
    this.screen.classList.toggle('caret-inside', selectionStart !== value.length || selectionEnd !== value.length);
  }

  // Once a frame however many writes come in it: each asks for a layout.
  scroll() {
    this.scrolling ??= requestAnimationFrame(() => {
      this.scrolling = null;
      this.screen.scrollTop = this.screen.scrollHeight;
    });
  }
}
