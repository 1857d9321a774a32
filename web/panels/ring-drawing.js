// Draws one recorded step into svg#ring: each node the program made, at the
// place of its turn among them, and each of its links as memory holds it.
// A node that no other node links to is drawn off the ring, outside its
// place; a released node is drawn there too, marked, with no links, since
// its memory is no longer its own.
import { hex } from '../common/hex.js';

const SVG = 'http://www.w3.org/2000/svg';

// Where the picture is drawn for a narrow screen: style.css sets its texts'
// sizes for the same query.
export const NARROW = '(max-width: 40rem)';

// Two shapes of the ring. Wide, a circle, up to ten nodes at the size of
// the page; a larger ring keeps its neighbours spacing apart and is drawn
// no smaller than least of its units to a pixel. Narrow, an upright track
// as wide as a phone's screen, its units about a pixel each, so that every
// text reads at 12 px or more; a larger ring makes its sides longer.
// label is a pointer's label: its line's height and a character's width;
// rows, where a node's status, value and address sit.
const WIDE = { radius: 30, spacing: 84, off: 74, margin: 115, least: 0.6, label: { line: 14, char: 7.3 }, rows: [-12, 6, 19] };
const TALL = { radius: 34, spacing: 92, off: 60, margin: 102, width: 360, label: { line: 16, char: 7.8 }, rows: [-11, 5, 20] };

// The shape of the step being drawn, whose nodes' radius every helper
// below draws to.
let shape = WIDE;
let RADIUS = WIDE.radius;

// Half the picture's width and height, the radius of its nodes, and for
// each of slots places on the ring the point, the point off the ring, and
// the angle outward there.
export function geometry(slots, narrow = false) {
  return narrow ? track(slots) : circle(slots);
}

function circle(slots) {
  const { spacing, off, margin } = WIDE;
  const ring = Math.max(140, (slots * spacing) / (2 * Math.PI));
  const place = (i) => {
    const angle = -Math.PI / 2 + (2 * Math.PI * i) / slots;
    const at = (r) => ({ x: Math.cos(angle) * r, y: Math.sin(angle) * r });
    return { on: at(ring), off: at(ring + off), angle };
  };
  return { halfX: ring + margin, halfY: ring + margin, ring, place };
}

// A track as wide as TALL.width leaves room for: two half circles joined
// by straight sides, long enough that slots places, equally far apart
// along it, are spacing apart or more.
function track(slots) {
  const { spacing, off, margin, width } = TALL;
  const a = width / 2 - margin;
  const side = Math.max(0, (slots * spacing - 2 * Math.PI * a) / 2);
  const at = alongTrack(a, side);
  const place = (i) => {
    const { on, normal } = at((i / slots) * (2 * Math.PI * a + 2 * side));
    return {
      on,
      off: { x: on.x + normal.x * off, y: on.y + normal.y * off },
      angle: Math.atan2(normal.y, normal.x),
    };
  };
  return { halfX: width / 2, halfY: side / 2 + a + margin, ring: a, place };
}

// The point of the track at a distance along it from its top, clockwise,
// and the outward normal there.
function alongTrack(a, side) {
  const arc = (centre, angle) => ({
    on: { x: centre.x + a * Math.cos(angle), y: centre.y + a * Math.sin(angle) },
    normal: { x: Math.cos(angle), y: Math.sin(angle) },
  });
  const top = { x: 0, y: -side / 2 };
  const bottom = { x: 0, y: side / 2 };
  const quarter = (Math.PI * a) / 2;
  return (distance) => {
    let d = distance;
    if (d < quarter) return arc(top, -Math.PI / 2 + d / a);
    d -= quarter;
    if (d < side) return { on: { x: a, y: top.y + d }, normal: { x: 1, y: 0 } };
    d -= side;
    if (d < 2 * quarter) return arc(bottom, d / a);
    d -= 2 * quarter;
    if (d < side) return { on: { x: -a, y: bottom.y - d }, normal: { x: -1, y: 0 } };
    return arc(top, Math.PI + (d - side) / a);
  };
}

function element(name, attributes = {}, parent = null) {
  const made = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) {
    made.setAttribute(key, String(value));
  }
  parent?.append(made);
  return made;
}

function text(parent, content, attributes) {
  element('text', attributes, parent).textContent = content;
}

// Which live nodes some other live node links to.
function linkedTo(nodes) {
  const live = nodes.filter((n) => !n.freed);
  const reached = new Set();
  for (const n of live) {
    for (const to of [n.next, n.prev]) {
      if (to !== n.address) reached.add(to);
    }
  }
  return (node) => reached.has(node.address) || node.next === node.address || node.prev === node.address;
}

// The values from head in next order, as far as they go before a node is
// met again, a link is null or leaves the live nodes; then the nodes off
// it, those released, and where each pointer of the stack points.
export function describe(step) {
  const byAddress = new Map(step.nodes.filter((n) => !n.freed).map((n) => [n.address, n]));
  const freed = step.nodes.filter((n) => n.freed).map((n) => n.value);
  const parts = [];
  const head = byAddress.get(step.head) ?? null;
  if (byAddress.size === 0) {
    parts.push(step.nodes.length === 0 ? 'No node made yet.' : 'No node left.');
  } else if (head) {
    const seen = new Set();
    const values = [];
    let at = head;
    while (at && !seen.has(at.address)) {
      seen.add(at.address);
      values.push(at.value);
      at = byAddress.get(at.next) ?? null;
    }
    const last = [...seen].at(-1);
    const end = byAddress.get(last).next;
    const how =
      end === head.address
        ? 'and back to the head'
        : end === 0
          ? 'then a null link'
          : byAddress.has(end)
            ? `then back to ${byAddress.get(end).value}, not the head`
            : 'then a link to no live node';
    parts.push(`Head ${head.value}; in next order ${values.join(', ')}, ${how}.`);
    const off = [...byAddress.values()].filter((n) => !seen.has(n.address)).map((n) => n.value);
    if (off.length) parts.push(`Not reached from the head: ${off.join(', ')}.`);
  } else {
    parts.push(`No head printed yet; nodes ${[...byAddress.values()].map((n) => n.value).join(', ')}.`);
  }
  if (freed.length) parts.push(`Released: ${freed.join(', ')}.`);
  parts.push(...unlike(step.nodes, byAddress));
  const pointing = [];
  for (const frame of step.stack ?? []) {
    for (const { kind, name, value } of frame.variables ?? []) {
      const node = byAddress.get(value) ?? step.nodes.findLast((n) => n.address === value);
      if (kind !== 'node' || (value !== 0 && !node)) continue;
      pointing.push(`${frame.name}.${name} ${value === 0 ? 'null' : `at ${node.freed ? 'released ' : ''}${node.value}`}`);
    }
  }
  if (pointing.length) parts.push(`Pointers: ${pointing.join(', ')}.`);
  return parts.join(' ');
}

// Each link that differs from a well-formed ring's, where every node's next
// has it as its prev: a link to null, to no node or to a released one, a
// node off the ring that still points into it, and a link whose node does
// not link back.
function unlike(nodes, byAddress) {
  const live = [...byAddress.values()];
  if (live.length === 0) return [];
  const onRing = linkedTo(nodes);
  const twins = (node) => live.filter((n) => n.value === node.value).length > 1;
  const name = (node) => (twins(node) ? `${node.value} (${hex(node.address)})` : String(node.value));
  const released = new Map(nodes.filter((n) => n.freed).map((n) => [n.address, n]));
  const to = (address) => {
    if (address === 0) return 'null';
    if (byAddress.has(address)) return name(byAddress.get(address));
    return released.has(address) ? `released ${released.get(address).value}` : `${hex(address)}, no node`;
  };
  const said = [];
  for (const node of live) {
    if (!onRing(node) && (byAddress.has(node.next) || byAddress.has(node.prev))) {
      said.push(`${name(node)}, off the ring, still points at ${to(node.next)} by next and ${to(node.prev)} by prev.`);
      continue;
    }
    for (const [kind, back] of [['next', 'prev'], ['prev', 'next']]) {
      const target = byAddress.get(node[kind]);
      if (!target) {
        said.push(`${name(node)}'s ${kind} is ${to(node[kind])}.`);
      } else if (target[back] !== node.address) {
        said.push(`${name(node)}'s ${kind} points at ${name(target)}, whose ${back} points at ${to(target[back])}.`);
      }
    }
  }
  return said.length ? said : ['Every next and prev agrees with its neighbour.'];
}

function along(from, to, distance) {
  const dx = to.x - from.x;
  const dy = to.y - from.y;
  const length = Math.hypot(dx, dy) || 1;
  return { x: from.x + (dx / length) * distance, y: from.y + (dy / length) * distance };
}

function point(p) {
  return `${p.x.toFixed(1)} ${p.y.toFixed(1)}`;
}

// How far each kind of link may bend, as a share of its length, in the
// order tried: the first that passes clear of every other node is taken.
// next and prev take different bends, so that they never coincide.
const BENDS = { next: [0.3, -0.6, 0.75, -1, 1.2, -1.4], prev: [0.14, -0.3, 0.5, -0.8, 1, -1.2] };

// A curve from one node to another, bent to the left of its way by bend.
function controlPoint(from, to, bend) {
  const dx = to.x - from.x;
  const dy = to.y - from.y;
  return { x: (from.x + to.x) / 2 + dy * bend, y: (from.y + to.y) / 2 - dx * bend };
}

// Between two places on the ring that are not neighbours, the curve passes
// inside the ring: prev's middle no further out than the nodes' inner
// edges, next's further in.
function aroundBend(from, to, kind, ring) {
  const dx = to.x - from.x;
  const dy = to.y - from.y;
  const length = Math.hypot(dx, dy) || 1;
  const middle = { x: (from.x + to.x) / 2, y: (from.y + to.y) / 2 };
  const out = Math.hypot(middle.x, middle.y);
  const apex = Math.min(out, ring - 1.5 * RADIUS) - (kind === 'next' ? 36 : 0);
  const outward = dy * middle.x - dx * middle.y >= 0 ? 1 : -1;
  return (2 * outward * (apex - out)) / length;
}

function quadratic(from, control, to, t) {
  const u = 1 - t;
  return {
    x: u * u * from.x + 2 * u * t * control.x + t * t * to.x,
    y: u * u * from.y + 2 * u * t * control.y + t * t * to.y,
  };
}

// Points along each link drawn, for placing the pointers' labels clear of
// them: computed from the curves themselves, as reading them back from the
// drawing would lay the page out.
const SAMPLES = 48;
function sampleCurve(samples, at) {
  for (let k = 0; k <= SAMPLES; ++k) samples.push(at(k / SAMPLES));
}

function cubic(from, one, two, to, t) {
  const u = 1 - t;
  const [a, b, c, d] = [u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t];
  return { x: a * from.x + b * one.x + c * two.x + d * to.x, y: a * from.y + b * one.y + c * two.y + d * to.y };
}

function clear(from, control, to, others) {
  for (let t = 0.05; t < 1; t += 0.05) {
    const p = quadratic(from, control, to, t);
    if (others.some((o) => Math.hypot(p.x - o.x, p.y - o.y) < RADIUS + 4)) return false;
  }
  return true;
}

// The path of a link: the first bend that passes clear of the other nodes
// and of every curve already drawn between the same two nodes.
function curve(from, to, kind, { around, ring, others, used, samples }) {
  const candidates = around ? [aroundBend(from, to, kind, ring), ...BENDS[kind]] : BENDS[kind];
  const controls = candidates.map((bend) => controlPoint(from, to, bend));
  const apart = (c) => used.every((u) => Math.hypot(c.x - u.x, c.y - u.y) > 16);
  const control =
    controls.find((c) => apart(c) && clear(from, c, to, others)) ?? controls.find(apart) ?? controls[0];
  used.push(control);
  const start = along(from, control, RADIUS);
  const end = along(to, control, RADIUS + 2);
  sampleCurve(samples, (t) => quadratic(start, control, end, t));
  return `M ${point(start)} Q ${point(control)} ${point(end)}`;
}

// A node's link to itself: a loop outward, next on one side, prev on the other.
function loop(at, outward, kind, samples) {
  const turn = kind === 'next' ? 1 : -1;
  const angle = Math.atan2(outward.y, outward.x) + turn * 0.75;
  const spread = 0.45;
  const on = (a, r) => ({ x: at.x + Math.cos(a) * r, y: at.y + Math.sin(a) * r });
  const start = on(angle - spread, RADIUS);
  const end = on(angle + spread, RADIUS + 2);
  const far = RADIUS * 2.6;
  sampleCurve(samples, (t) => cubic(start, on(angle - spread, far), on(angle + spread, far), end, t));
  return `M ${point(start)} C ${point(on(angle - spread, far))} ${point(on(angle + spread, far))} ${point(end)}`;
}

// A link to null, or to memory that holds no node: a short stub along the
// ring, next clockwise and prev the other way, ending in what it holds.
function stub(group, at, angle, kind, label, samples) {
  const turn = kind === 'next' ? 1 : -1;
  const tangent = { x: -Math.sin(angle) * turn, y: Math.cos(angle) * turn };
  const lift = kind === 'next' ? -0.35 : 0.35;
  const direction = {
    x: tangent.x + Math.cos(angle) * lift,
    y: tangent.y + Math.sin(angle) * lift,
  };
  const start = { x: at.x + direction.x * RADIUS, y: at.y + direction.y * RADIUS };
  const end = { x: at.x + direction.x * (RADIUS + 24), y: at.y + direction.y * (RADIUS + 24) };
  sampleCurve(samples, (t) => ({ x: start.x + (end.x - start.x) * t, y: start.y + (end.y - start.y) * t }));
  element('path', { d: `M ${point(start)} L ${point(end)}`, 'marker-end': `url(#head-${kind})` }, group);
  const anchor = direction.x >= 0 ? 'start' : 'end';
  text(group, label, {
    x: (end.x + direction.x * 6).toFixed(1),
    y: (end.y + direction.y * 6 + 4).toFixed(1),
    'text-anchor': anchor,
    class: 'null',
  });
}

function defs(svg) {
  const made = element('defs', {}, svg);
  for (const kind of ['next', 'prev']) {
    const marker = element(
      'marker',
      {
        id: `head-${kind}`,
        class: kind,
        viewBox: '0 0 10 10',
        refX: 9,
        refY: 5,
        markerUnits: 'userSpaceOnUse',
        markerWidth: 13,
        markerHeight: 13,
        orient: 'auto-start-reverse',
      },
      made,
    );
    // next's head is filled, prev's open.
    element('path', { d: kind === 'next' ? 'M 0 0 L 10 5 L 0 10 z' : 'M 1 1 L 9 5 L 1 9' }, marker);
  }
  const marker = element('marker', { id: 'head-variable', class: 'variable', viewBox: '0 0 10 10', refX: 9, refY: 5,
    markerUnits: 'userSpaceOnUse', markerWidth: 10, markerHeight: 10, orient: 'auto' }, made);
  element('path', { d: 'M 0 0 L 10 5 L 0 10 L 3 5 z' }, marker);
}

// The variables of the step's frames that point at a node or hold null,
// innermost frame first. Those that point at one node are a block of
// labels beside it, with an arrow each to it, where no link, node or other
// block is; those that hold null, such a block beside the ring's middle,
// each with an arrow to "null". A pointer to memory that holds no node is
// not drawn.
function pointers(svg, step, places, byAddress, { halfX, halfY }, samples) {
  const { line: LABEL_LINE, char: LABEL_CHAR } = shape.label;
  const blocks = new Map();
  for (const frame of step.stack ?? []) {
    for (const variable of frame.variables ?? []) {
      if (variable.kind !== 'node') continue;
      const target = variable.value === 0 ? null : byAddress.get(variable.value);
      if (variable.value !== 0 && !target) continue;
      if (!blocks.has(target)) blocks.set(target, []);
      blocks.get(target).push({ frame: frame.name, variable, label: `${frame.name}.${variable.name}` });
    }
  }
  if (blocks.size === 0) return;
  const centres = [...places.values()];
  const taken = [];
  const hits = (box) => {
    const inside = (p, margin) => p.x > box.left - margin && p.x < box.right + margin && p.y > box.top - margin && p.y < box.bottom + margin;
    let count = samples.filter((p) => inside(p, 1)).length;
    count += 50 * centres.filter((p) => inside(p, RADIUS + 2)).length;
    count += 50 * taken.filter((t) => t.left < box.right && box.left < t.right && t.top < box.bottom && box.top < t.bottom).length;
    if (box.left < -halfX || box.right > halfX || box.top < -halfY || box.bottom > halfY) count += 100;
    return count;
  };
  const group = element('g', { class: 'pointers' }, svg);
  for (const [target, labels] of blocks) {
    const width = Math.max(...labels.map(({ label }) => label.length * LABEL_CHAR)) + (target ? 4 : 52);
    const height = labels.length * LABEL_LINE + 4;
    const at = target ? places.get(target) : { x: 0, y: 0 };
    const gap = target ? RADIUS + 10 : 0;
    let best = null;
    for (let turn = 0; turn < 24 && best?.count !== 0; ++turn) {
      // Outward from the middle first, then round either way.
      const base = Math.atan2(at.y, at.x) || -Math.PI / 2;
      const angle = base + (turn % 2 ? 1 : -1) * Math.ceil(turn / 2) * (Math.PI / 12);
      for (const extra of [0, 12, 24, 40, 60, 90, 120, 160]) {
        const [ux, uy] = [Math.cos(angle), Math.sin(angle)];
        const reach = gap + extra + Math.abs(ux) * (width / 2) + Math.abs(uy) * (height / 2);
        const centre = { x: at.x + ux * reach, y: at.y + uy * reach };
        const box = { left: centre.x - width / 2, right: centre.x + width / 2, top: centre.y - height / 2, bottom: centre.y + height / 2 };
        const count = hits(box);
        if (!best || count < best.count) best = { centre, box, count };
        if (count === 0) break;
      }
    }
    taken.push(best.box);
    labels.forEach(({ frame, variable, label }, i) => {
      const y = best.box.top + 2 + LABEL_LINE * (i + 0.5);
      const x = best.centre.x - (target ? 0 : 24);
      const made = element(
        'g',
        {
          class: `variable${target?.freed ? ' dangling' : ''}`,
          'data-variable': variable.name,
          'data-frame': frame,
          'data-to': hex(variable.value),
        },
        group,
      );
      text(made, label, { x: x.toFixed(1), y: (y + 4).toFixed(1), class: 'label' });
      const half = (label.length * LABEL_CHAR) / 2 + 2;
      if (!target) {
        const from = { x: x + half, y };
        element('path', { d: `M ${point(from)} L ${point({ x: from.x + 18, y })}`, 'marker-end': 'url(#head-variable)' }, made);
        text(made, 'null', { x: (from.x + 22).toFixed(1), y: (y + 4).toFixed(1), style: 'text-anchor: start', class: 'null' });
        return;
      }
      // From the label's end nearer the node, or else from the block's edge
      // above or below it, where no other label of the block lies across it.
      const edge = at.y > y ? best.box.bottom : best.box.top;
      const from = Math.abs(at.x - x) > half ? { x: x + Math.sign(at.x - x) * half, y } : { x, y: edge };
      element('path', { d: `M ${point(from)} L ${point(along(at, from, RADIUS + 3))}`, 'marker-end': 'url(#head-variable)' }, made);
    });
  }
}

// Gives the box the picture's proportions and, for a circle grown past ten
// nodes', its least width; grown past what holds it, the picture shows its
// top middle first, where the first node is.
function fit(box, { halfX, halfY }, narrow) {
  const side = `${2 * halfX} / ${2 * halfY}`;
  if (!box || box.dataset.side === side) return;
  box.dataset.side = side;
  box.style.aspectRatio = side;
  const wide = !narrow && halfX > geometry(10).halfX;
  box.style.minWidth = wide ? `${2 * halfX * WIDE.least}px` : '';
  // A box no wider than its frame leaves nothing to scroll: its sizes are
  // not read, which would lay the page out.
  if (!wide) return;
  const frame = box.parentElement;
  frame.scrollLeft = (frame.scrollWidth - frame.clientWidth) / 2;
}

// Draws step (as trace.js records it) into svg, in the narrow shape if
// narrow; total is the number of nodes its batch comes to over the whole
// run, so that every node keeps its place. svg's parent, its box, is given
// the picture's proportions; a circle larger than ten nodes' is drawn no
// smaller than WIDE.least of its units to a pixel, the box given that least
// width, and the box's own parent scrolls.
// Returns half the picture's width and height and where each node is drawn.
export function drawStep(svg, step, index, total, narrow = false) {
  svg.replaceChildren();
  defs(svg);
  svg.dataset.step = String(index);
  shape = narrow ? TALL : WIDE;
  RADIUS = shape.radius;
  const slots = Math.max(total, step.nodes.length, 1);
  const layout = geometry(slots, narrow);
  const { halfX, halfY } = layout;
  svg.setAttribute('viewBox', `${-halfX} ${-halfY} ${2 * halfX} ${2 * halfY}`);
  fit(svg.parentElement, layout, narrow);
  const onRing = linkedTo(step.nodes);
  const places = new Map();
  const angles = new Map();
  step.nodes.forEach((node, i) => {
    const place = layout.place(i);
    const alone = slots === 1 && onRing(node) && !node.freed;
    places.set(node, alone ? { x: 0, y: 0 } : node.freed || !onRing(node) ? place.off : place.on);
    angles.set(node, place.angle);
  });
  // Live nodes by address, and the last released one at an address that
  // no live node holds, for a link that dangles.
  const byAddress = new Map();
  for (const node of step.nodes) {
    if (!node.freed || !byAddress.get(node.address) || byAddress.get(node.address).freed) {
      byAddress.set(node.address, node);
    }
  }
  const changed = step.changed ?? {};
  const compared = new Set(step.kind === 'print' ? step.compared : []);

  const links = element('g', { class: 'links' }, svg);
  const samples = [];
  const curves = new Map();
  for (const node of step.nodes) {
    if (node.freed) continue;
    const from = places.get(node);
    for (const kind of ['next', 'prev']) {
      const to = node[kind];
      const target = byAddress.get(to);
      const isChanged = changed.place === step.nodes.indexOf(node) && changed.field === kind;
      const group = element(
        'g',
        {
          class: `link ${kind}${isChanged ? ' changed' : ''}${target?.freed ? ' dangling' : ''}`,
          'data-link': kind,
          'data-from': hex(node.address),
          'data-to': hex(to),
        },
        links,
      );
      if (target === node) {
        const outward = slots === 1 ? { x: 0, y: -1 } : from;
        element('path', { d: loop(from, outward, kind, samples), 'marker-end': `url(#head-${kind})` }, group);
      } else if (target) {
        const gap = Math.abs(step.nodes.indexOf(target) - step.nodes.indexOf(node));
        const around = onRing(node) && onRing(target) && Math.min(gap, slots - gap) > 1;
        const end = places.get(target);
        const pair = [node.address, target.address].sort().join(' ');
        if (!curves.has(pair)) curves.set(pair, []);
        const others = [...places].filter(([n]) => n !== node && n !== target).map(([, p]) => p);
        const d = curve(from, end, kind, { around, ring: layout.ring, others, used: curves.get(pair), samples });
        element('path', { d, 'marker-end': `url(#head-${kind})` }, group);
      } else {
        stub(group, from, angles.get(node), kind, to === 0 ? 'null' : hex(to), samples);
      }
    }
  }

  // The link just written is drawn over the others.
  const written = links.querySelector('.changed');
  if (written) links.append(written);

  pointers(svg, step, places, byAddress, layout, samples);

  const nodes = element('g', { class: 'nodes' }, svg);
  for (const node of step.nodes) {
    const at = places.get(node);
    const live = !node.freed;
    const isHead = live && node.address === step.head;
    const status = node.freed
      ? 'released'
      : isHead
        ? 'head'
        : step.kind === 'made' && changed.place === step.nodes.indexOf(node)
          ? 'new'
          : !onRing(node)
            ? 'unlinked'
            : compared.has(node.address)
              ? 'compared'
              : '';
    const classes = ['node'];
    if (node.freed || !onRing(node)) classes.push('off');
    if (isHead) classes.push('head');
    if (node.freed) classes.push('freed');
    if (compared.has(node.address)) classes.push('compared');
    if (changed.place === step.nodes.indexOf(node) && !changed.field) classes.push('changed');
    const group = element(
      'g',
      {
        class: classes.join(' '),
        transform: `translate(${at.x.toFixed(1)} ${at.y.toFixed(1)})`,
        'data-address': hex(node.address),
        'data-value': node.value,
      },
      nodes,
    );
    if (node.freed) group.dataset.freed = '';
    element('circle', { r: RADIUS }, group);
    const [statusRow, valueRow, addressRow] = shape.rows;
    if (status) text(group, status, { y: statusRow, class: 'status' });
    text(group, String(node.value), { y: valueRow, class: 'value' });
    text(group, hex(node.address), { y: addressRow, class: 'address' });
  }
  svg.setAttribute('aria-label', `Step ${index + 1}: ${describe(step)}`);
  return { halfX, halfY, places };
}
