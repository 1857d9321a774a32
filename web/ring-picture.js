// The ring as the running program last printed it, read from its output
// line by line, and drawn as SVG: a circle for each node in next order, the
// next links bowed outwards, the prev links, as the reverse line gives them,
// bowed inwards, and the head marked.
const SVG = 'http://www.w3.org/2000/svg';
const PAUSE = 'ok (hit any key and enter) ?';
const RING_RADIUS = 120;
const NODE_RADIUS = 19;

// Every value of a printed ring line, up to any error it reports.
function values(rest) {
  return (rest.split('printRing')[0].match(/-?\d+(?=, )/g) ?? []).map(Number);
}

export class RingReader {
  // draw(ring) is called with { forward, reverse, leaving, caption }.
  constructor(draw) {
    this.draw = draw;
    this.partial = '';
    this.forward = null;
    this.reverse = null;
    this.leaving = null;
  }

  feed(text) {
    const lines = (this.partial + text).split('\n');
    this.partial = lines.pop();
    lines.forEach((line) => this.line(line));
  }

  line(whole) {
    // The pause prompt has no line end: what follows the pause joins it.
    const text = whole.split(PAUSE).at(-1);
    const removing = text.match(/^deleteNote\(\) deleting node with value = (-?\d+)$/);
    if (removing) {
      this.leaving = Number(removing[1]);
      return;
    }
    if (text.startsWith('deleteNote() WARNING: cannot delete the last node')) {
      this.redraw(this.reverse, 'the last node stays');
      return;
    }
    const printed = text.match(/^printRing(Forward|Reverse)\(\): (.*)$/);
    if (!printed) {
      return;
    }
    if (printed[1] === 'Forward') {
      this.forward = values(printed[2]);
    } else if (this.forward) {
      this.redraw(values(printed[2]), this.leaving === null ? '' : `${this.leaving} leaves the ring`);
    }
  }

  redraw(reverse, caption) {
    if (!this.forward || !reverse) {
      return;
    }
    this.reverse = reverse;
    this.draw({ forward: this.forward, reverse, leaving: this.leaving, caption });
    this.leaving = null;
  }
}

function element(name, attributes, parent) {
  const made = document.createElementNS(SVG, name);
  Object.entries(attributes).forEach(([key, value]) => made.setAttribute(key, value));
  parent?.appendChild(made);
  return made;
}

function at(index, count, radius = RING_RADIUS) {
  const angle = (2 * Math.PI * index) / count - Math.PI / 2;
  return { x: radius * Math.cos(angle), y: radius * Math.sin(angle) };
}

// A link from a to b bowed to its left, ending on the circles' edges.
function link(a, b, kind, parent) {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const control = { x: (a.x + b.x) / 2 + dy * 0.25, y: (a.y + b.y) / 2 - dx * 0.25 };
  const edge = (from) => {
    const ex = control.x - from.x;
    const ey = control.y - from.y;
    const length = Math.hypot(ex, ey) || 1;
    return { x: from.x + (ex * NODE_RADIUS) / length, y: from.y + (ey * NODE_RADIUS) / length };
  };
  const start = edge(a);
  const end = edge(b);
  return element('path', {
    class: kind,
    d: `M ${start.x} ${start.y} Q ${control.x} ${control.y} ${end.x} ${end.y}`,
    'marker-end': `url(#${kind}-arrow)`,
  }, parent);
}

// A node that links to itself: a loop above it for next, below for prev.
function selfLink(p, kind, parent) {
  const s = kind === 'next' ? -1 : 1;
  const y = p.y + s * NODE_RADIUS;
  return element('path', {
    class: kind,
    d: `M ${p.x - 8} ${y} C ${p.x - 30} ${y + s * 45}, ${p.x + 30} ${y + s * 45}, ${p.x + 8} ${y}`,
    'marker-end': `url(#${kind}-arrow)`,
  }, parent);
}

function node(value, p, classes, parent) {
  const group = element('g', { class: classes, 'data-value': value }, parent);
  element('circle', { cx: p.x, cy: p.y, r: NODE_RADIUS }, group);
  element('text', { x: p.x, y: p.y, 'text-anchor': 'middle', 'dominant-baseline': 'central' }, group)
    .textContent = String(value);
  return group;
}

function arrowheads(svg) {
  const defs = element('defs', {}, svg);
  ['next', 'prev'].forEach((kind) => {
    const marker = element('marker', {
      id: `${kind}-arrow`, viewBox: '0 0 10 10', refX: 9, refY: 5,
      markerWidth: 7, markerHeight: 7, orient: 'auto-start-reverse',
    }, defs);
    element('path', { class: `${kind}-head`, d: 'M 0 0 L 10 5 L 0 10 z' }, marker);
  });
}

export function drawRing(svg, { forward, reverse, leaving, caption }) {
  svg.replaceChildren();
  arrowheads(svg);
  const count = forward.length;
  const place = new Map(forward.map((value, i) => [value, at(i, count)]));
  const links = element('g', { class: 'links' }, svg);
  forward.forEach((value, i) => {
    const next = forward[(i + 1) % count];
    if (count === 1) {
      selfLink(place.get(value), 'next', links);
    } else {
      link(place.get(value), place.get(next), 'next', links);
    }
  });
  reverse.forEach((value, i) => {
    const prev = reverse[(i + 1) % reverse.length];
    if (!place.has(value) || !place.has(prev)) {
      return;
    }
    if (value === prev) {
      selfLink(place.get(value), 'prev', links);
    } else {
      link(place.get(value), place.get(prev), 'prev', links);
    }
  });
  const head = place.get(forward[0]);
  if (leaving !== null && leaving !== undefined) {
    // Between its old neighbours, outside the ring; its own links still
    // point at them.
    const p = at(count - 0.5, count, RING_RADIUS + 62);
    const group = element('g', { class: 'leaving' }, svg);
    element('path', { class: 'old-link', d: `M ${p.x} ${p.y} L ${place.get(forward[count - 1]).x} ${place.get(forward[count - 1]).y}` }, group);
    element('path', { class: 'old-link', d: `M ${p.x} ${p.y} L ${head.x} ${head.y}` }, group);
    node(leaving, p, 'node leaving', group);
  }
  forward.forEach((value, i) => node(value, place.get(value), i === 0 ? 'node head' : 'node', svg));
  element('text', { class: 'head-label', x: head.x, y: head.y - NODE_RADIUS - 50, 'text-anchor': 'middle' }, svg)
    .textContent = 'head';

  element('text', { class: 'caption', x: 0, y: 207, 'text-anchor': 'middle' }, svg).textContent = caption;
  element('title', {}, svg).textContent = `the ring: ${forward.join(', ')}${caption ? `; ${caption}` : ''}`;
  svg.dataset.caption = caption;
}
