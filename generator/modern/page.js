(() => {
  'use strict';
  const doc = document;
  performance.mark('quorvel-start');

  // The banner's pause button: pressed, the text stands still.
  const banner = doc.querySelector('.quorvel-banner');
  if (banner) {
    const pause = banner.querySelector('.quorvel-banner-pause');
    pause.hidden = false;
    pause.addEventListener('click', () => {
      const paused = pause.getAttribute('aria-pressed') !== 'true';
      pause.setAttribute('aria-pressed', String(paused));
      banner.classList.toggle('quorvel-paused', paused);
    });
  }

  const table = doc.getElementById('quorvel-table');
  const factsNode = doc.getElementById('quorvel-facts');
  if (!table || !factsNode || !table.tHead || !table.tBodies[0]) return;
  const facts = JSON.parse(factsNode.content.textContent);
  const heads = Array.from(table.tHead.rows[0].cells);
  const columns = heads.length;
  const numeric = heads.map((_, c) => facts.numeric[c] === 1);
  const body = table.tBodies[0];
  const frame = table.parentElement;
  const domRows = Array.from(body.rows);
  const tableRows = domRows.length;
  const verifyHits = facts.escapes || facts.links;

  // The data blocks: each a text of lines, with where every line starts.
  const blocks = [];
  let total = tableRows;
  for (const node of Array.from(doc.querySelectorAll('template.quorvel-rows'))) {
    const content = node.content;
    const only = content.childNodes.length === 1 ? content.firstChild : null;
    // A block of one text node is read where the browser holds it; one of several is joined
    // once, and then the DOM's copy goes: the rows are held once either way.
    const text = only ? only.data : content.textContent;
    if (!only) {
      content.replaceChildren();
      node.remove();
    }
    let starts = new Uint32Array(1024);
    let lines = 0;
    let at = 0;
    while (at < text.length) {
      if (lines + 1 >= starts.length) {
        const grown = new Uint32Array(starts.length * 2);
        grown.set(starts);
        starts = grown;
      }
      starts[lines++] = at;
      const end = text.indexOf('\n', at);
      at = end < 0 ? text.length + 1 : end + 1;
    }
    // Past the last line's end, where a next line would start.
    starts[lines] = at;
    blocks.push({ text, starts: starts.subarray(0, lines + 1), first: total, lines, folded: undefined });
    total += lines;
  }

  function blockOf(row) {
    let low = 0;
    let high = blocks.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (blocks[middle].first <= row) low = middle;
      else high = middle - 1;
    }
    return blocks[low];
  }
  function lineOf(block, line) {
    return block.text.slice(block.starts[line], block.starts[line + 1] - 1);
  }
  // A field's text and, for a link, its address.
  function decodeField(field) {
    if (field.indexOf('\\') < 0) return [field, null];
    let out = '';
    let text = null;
    let at = 0;
    for (;;) {
      const slash = field.indexOf('\\', at);
      if (slash < 0) break;
      out += field.slice(at, slash);
      const code = field[slash + 1];
      at = slash + 2;
      if (code === '|') {
        text = out;
        out = '';
      } else {
        out += code === 't' ? '\t' : code === 'n' ? '\n' : code === 'r' ? '\r' : code === 'l' ? '<' : code === 'a' ? '&' : code;
      }
    }
    out += field.slice(at);
    return text === null ? [out, null] : [text, out];
  }
  function dataFields(row) {
    const block = blockOf(row);
    const line = lineOf(block, row - block.first);
    return columns === 1 ? [line] : line.split('\t');
  }
  function cellTexts(row) {
    if (row < tableRows) return Array.from(domRows[row].cells, (cell) => cell.textContent);
    return dataFields(row).map((field) => decodeField(field)[0]);
  }

  // Case and accents do not count in a search; the folding keeps every text's length, so that a
  // place found in a folded block is the place in the block.
  const foldMemo = new Map();
  function foldCharacter(character) {
    let folded = foldMemo.get(character);
    if (folded === undefined) {
      folded = character.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
      if (folded.length !== 1 || folded.toLowerCase() !== folded) {
        const lower = character.toLowerCase();
        folded = lower.length === 1 ? lower : character;
      }
      foldMemo.set(character, folded);
    }
    return folded;
  }
  function fold(text) {
    return (/[^\x00-\x7f]/.test(text) ? text.replace(/[^\x00-\x7f]/g, foldCharacter) : text).toLowerCase();
  }

  // Sorting: numbers as numbers, text as the collator orders it, ties in the table's order.
  const collator = new Intl.Collator('en', { numeric: true });
  const compare = collator.compare;
  // The collator's order, for text of printable ASCII, as byte keys that sort much faster: a
  // letter is its small letter, a run of digits a marker, the count of its digits after leading
  // zeros and those digits, any other character its rank among them. Keys that are equal are
  // then ordered by the collator itself (case, leading zeros).
  const kDigits = 40;
  const rank = new Uint8Array(128);
  {
    const marks = [];
    for (let code = 32; code < 127; code++) {
      const character = String.fromCharCode(code);
      if (!/[0-9A-Za-z]/.test(character)) marks.push(character);
    }
    marks.sort(compare);
    let r = 0;
    for (let k = 0; k < marks.length; k++) {
      if (k === 0 || compare(marks[k - 1], marks[k]) !== 0) r++;
      if (r < kDigits && compare(marks[k], '0') < 0 && compare(marks[k], '') !== 0) rank[marks[k].charCodeAt(0)] = r;
    }
    for (let code = 97; code <= 122; code++) {
      rank[code] = code;
      rank[code - 32] = code;
    }
  }

  // Every row's field of column `c`, in the table's order, as `visit(text, start, end, row)`: the
  // field is text.slice(start, end). The block's text is read where it is: no string is made per
  // cell, so that a sort of a million rows holds no million strings.
  function eachField(c, visit) {
    for (let row = 0; row < tableRows; row++) {
      const text = domRows[row].cells[c].textContent;
      visit(text, 0, text.length, row);
    }
    for (const block of blocks) {
      const { text, starts } = block;
      for (let line = 0; line < block.lines; line++) {
        let at = starts[line];
        const end = starts[line + 1] - 1;
        for (let k = 0; k < c; k++) at = text.indexOf('\t', at) + 1;
        let stop = columns === c + 1 ? end : text.indexOf('\t', at);
        if (stop < 0 || stop > end) stop = end;
        const row = block.first + line;
        if (verifyHits && text.lastIndexOf('\\', stop - 1) >= at) {
          const field = decodeField(text.slice(at, stop))[0];
          visit(field, 0, field.length, row);
        } else {
          visit(text, at, stop, row);
        }
      }
    }
  }
  // The text of one row's cell in column `c`.
  function cellText(row, c) {
    if (row < tableRows) return domRows[row].cells[c].textContent;
    const block = blockOf(row);
    const { text, starts } = block;
    const line = row - block.first;
    let at = starts[line];
    const end = starts[line + 1] - 1;
    for (let k = 0; k < c; k++) at = text.indexOf('\t', at) + 1;
    let stop = columns === c + 1 ? end : text.indexOf('\t', at);
    if (stop < 0 || stop > end) stop = end;
    const field = text.slice(at, stop);
    return verifyHits ? decodeField(field)[0] : field;
  }
  // Typed arrays that are done with give their memory back at once rather than at the next
  // collection of garbage, which a large table would otherwise hold for a long time.
  function release(...arrays) {
    for (const array of arrays) if (array && array.buffer.transfer && !array.buffer.detached) array.buffer.transfer(0);
  }

  function parseNumber(text) {
    const trimmed = text.trim();
    if (trimmed === '') return NaN;
    return Number(trimmed.replace(/,/g, '').replace(/%$/, ''));
  }

  // The rows in order of `values` (NaN last), stable: a radix sort of their bits.
  function sortNumbers(values) {
    const n = values.length;
    const high = new Uint32Array(n);
    const low = new Uint32Array(n);
    const scratch = new Float64Array(1);
    const words = new Uint32Array(scratch.buffer);
    for (let i = 0; i < n; i++) {
      const v = values[i];
      if (v !== v) {
        high[i] = 0xffffffff;
        low[i] = 0xffffffff;
        continue;
      }
      scratch[0] = v === 0 ? 0 : v;
      let h = words[1];
      let l = words[0];
      if (h & 0x80000000) {
        h = ~h >>> 0;
        l = ~l >>> 0;
      } else {
        h = (h | 0x80000000) >>> 0;
      }
      high[i] = h;
      low[i] = l;
    }
    let order = new Uint32Array(n);
    for (let i = 0; i < n; i++) order[i] = i;
    let spare = new Uint32Array(n);
    const counts = new Uint32Array(65536);
    for (const [keys, shift] of [[low, 0], [low, 16], [high, 0], [high, 16]]) {
      counts.fill(0);
      for (let i = 0; i < n; i++) counts[(keys[order[i]] >>> shift) & 0xffff]++;
      if (counts[(keys[order[0]] >>> shift) & 0xffff] === n) continue;
      let sum = 0;
      for (let d = 0; d < 65536; d++) {
        const count = counts[d];
        counts[d] = sum;
        sum += count;
      }
      for (let i = 0; i < n; i++) {
        const row = order[i];
        spare[counts[(keys[row] >>> shift) & 0xffff]++] = row;
      }
      [order, spare] = [spare, order];
    }
    const starts = new Uint8Array(n);
    let numbers = n;
    for (let p = 0; p < n; p++) {
      starts[p] = p === 0 || high[order[p]] !== high[order[p - 1]] || low[order[p]] !== low[order[p - 1]] ? 1 : 0;
      if (numbers === n && values[order[p]] !== values[order[p]]) numbers = p;
    }
    release(high, low, spare, counts);
    return { order, starts, numbers };
  }

  // The rows in the collator's order of column `c`'s texts, stable.
  function sortTexts(c) {
    const n = total;
    let bytes = new Uint8Array(Math.max(1024, n * 12));
    const keyStart = new Uint32Array(n + 1);
    const simple = new Uint8Array(n);
    let used = 0;
    const others = [];
    eachField(c, (text, from, length, i) => {
      if (used + 3 * (length - from) + 2 > bytes.length) {
        const grown = new Uint8Array(Math.max(bytes.length * 2, used + 3 * (length - from) + 2));
        grown.set(bytes.subarray(0, used));
        release(bytes);
        bytes = grown;
      }
      const start = used;
      let ok = true;
      for (let k = from; k < length; ) {
        const code = text.charCodeAt(k);
        if (code >= 48 && code <= 57) {
          let end = k;
          while (end < length && text.charCodeAt(end) === 48) end++;
          let digitsEnd = end;
          while (digitsEnd < length) {
            const d = text.charCodeAt(digitsEnd);
            if (d < 48 || d > 57) break;
            digitsEnd++;
          }
          if (digitsEnd - end > 255) {
            ok = false;
            break;
          }
          bytes[used++] = kDigits;
          bytes[used++] = digitsEnd - end;
          for (let d = end; d < digitsEnd; d++) bytes[used++] = text.charCodeAt(d);
          k = digitsEnd;
          continue;
        }
        const r = code < 128 ? rank[code] : 0;
        if (r === 0) {
          ok = false;
          break;
        }
        bytes[used++] = r;
        k++;
      }
      if (ok) {
        simple[i] = 1;
      } else {
        used = start;
        others.push(i);
      }
      keyStart[i] = start;
      keyStart[i + 1] = used;
    });
    // Texts are made only for the rows whose order the keys do not decide.
    const textOf = (row) => cellText(row, c);
    const textsOf = (rows) => {
      const texts = new Map();
      for (const row of rows) texts.set(row, textOf(row));
      return texts;
    };
    const keyEnd = (row) => keyStart[row + 1];
    const ends = new Uint32Array(n);
    for (let i = 0; i < n; i++) ends[i] = keyEnd(i);

    // Most significant byte first, every bucket stable; small ones by insertion.
    const order = new Uint32Array(n - others.length);
    {
      let p = 0;
      for (let i = 0; i < n; i++) if (simple[i]) order[p++] = i;
    }
    const spare = new Uint32Array(order.length);
    const counts = new Uint32Array(257);
    const bucketStarts = new Uint32Array(257);
    const stack = [0, order.length, 0];
    const byteAt = (row, depth) => {
      const at = keyStart[row] + depth;
      return at < ends[row] ? bytes[at] + 1 : 0;
    };
    const lessFrom = (a, b, depth) => {
      let i = keyStart[a] + depth;
      let j = keyStart[b] + depth;
      const ia = ends[a];
      const jb = ends[b];
      for (; i < ia && j < jb; i++, j++) if (bytes[i] !== bytes[j]) return bytes[i] < bytes[j];
      return i === ia && j < jb;
    };
    while (stack.length) {
      const depth = stack.pop();
      const hi = stack.pop();
      const lo = stack.pop();
      if (hi - lo < 24) {
        for (let i = lo + 1; i < hi; i++) {
          const row = order[i];
          let j = i - 1;
          while (j >= lo && lessFrom(row, order[j], depth)) {
            order[j + 1] = order[j];
            j--;
          }
          order[j + 1] = row;
        }
        continue;
      }
      counts.fill(0);
      for (let i = lo; i < hi; i++) counts[byteAt(order[i], depth)]++;
      if (counts[0] === hi - lo) continue;
      let sum = lo;
      for (let d = 0; d < 257; d++) {
        bucketStarts[d] = sum;
        const count = counts[d];
        counts[d] = sum;
        sum += count;
      }
      for (let i = lo; i < hi; i++) {
        const row = order[i];
        spare[counts[byteAt(row, depth)]++] = row;
      }
      order.set(spare.subarray(lo, hi), lo);
      for (let d = 1; d < 257; d++) {
        const end = counts[d];
        if (end - bucketStarts[d] > 1) stack.push(bucketStarts[d], end, depth + 1);
      }
    }
    const sameKey = (a, b) => {
      const la = ends[a] - keyStart[a];
      if (la !== ends[b] - keyStart[b]) return false;
      for (let k = 0; k < la; k++) if (bytes[keyStart[a] + k] !== bytes[keyStart[b] + k]) return false;
      return true;
    };
    // Equal keys: the collator decides, the table's order after it.
    for (let p = 0; p < order.length; ) {
      let q = p + 1;
      while (q < order.length && sameKey(order[p], order[q])) q++;
      if (q - p > 1) {
        const rows = Array.from(order.subarray(p, q));
        const texts = textsOf(rows);
        order.set(rows.sort((a, b) => compare(texts.get(a), texts.get(b)) || a - b), p);
      }
      p = q;
    }
    let merged = order;
    // A check of the fast order against the collator itself, on pairs spread over the table.
    const step = Math.max(1, Math.floor(order.length / 2000));
    let trusted = true;
    for (let p = step; p < order.length && trusted; p += step)
      trusted = compare(textOf(order[p - step]), textOf(order[p])) <= 0;
    // Every text, where the collator orders all rows or many of them.
    let texts = null;
    if (!trusted || others.length > 64) {
      texts = new Array(n);
      eachField(c, (text, from, end, row) => {
        texts[row] = from === 0 && end === text.length ? text : text.slice(from, end);
      });
    }
    const textAt = texts ? (row) => texts[row] : textOf;
    if (!trusted) {
      merged = Uint32Array.from({ length: n }, (_, i) => i).sort((a, b) => compare(texts[a], texts[b]) || a - b);
    } else if (others.length > 64) {
      others.sort((a, b) => compare(texts[a], texts[b]) || a - b);
      merged = new Uint32Array(n);
      let i = 0;
      let j = 0;
      let p = 0;
      while (i < order.length && j < others.length) {
        const a = order[i];
        const b = others[j];
        const c = compare(texts[a], texts[b]);
        if (c < 0 || (c === 0 && a < b)) {
          merged[p++] = a;
          i++;
        } else {
          merged[p++] = b;
          j++;
        }
      }
      while (i < order.length) merged[p++] = order[i++];
      while (j < others.length) merged[p++] = others[j++];
    } else if (others.length) {
      // A few rows the keys cannot order: each goes where the collator puts it among the others.
      const few = textsOf(others);
      others.sort((a, b) => compare(few.get(a), few.get(b)) || a - b);
      merged = new Uint32Array(n);
      let p = 0;
      let i = 0;
      for (const b of others) {
        const text = few.get(b);
        let low = i;
        let high = order.length;
        while (low < high) {
          const middle = (low + high) >> 1;
          const a = order[middle];
          const c = compare(textOf(a), text);
          if (c < 0 || (c === 0 && a < b)) low = middle + 1;
          else high = middle;
        }
        merged.set(order.subarray(i, low), p);
        p += low - i;
        i = low;
        merged[p++] = b;
      }
      merged.set(order.subarray(i), p);
    }
    const starts = new Uint8Array(n);
    for (let p = 0; p < n; p++) {
      if (p === 0) {
        starts[p] = 1;
        continue;
      }
      const a = merged[p - 1];
      const b = merged[p];
      starts[p] = simple[a] && simple[b] && !sameKey(a, b) ? 1 : compare(textAt(a), textAt(b)) !== 0 ? 1 : 0;
    }
    if (merged !== order) release(order);
    release(bytes, keyStart, simple, ends, spare, counts, bucketStarts);
    return { order: merged, starts, numbers: n };
  }

  const sorted = new Map();
  function ascending(c) {
    let result = sorted.get(c);
    if (!result) {
      if (numeric[c]) {
        const values = new Float64Array(total);
        eachField(c, (text, from, end, row) => {
          values[row] = parseNumber(from === 0 && end === text.length ? text : text.slice(from, end));
        });
        result = sortNumbers(values);
        release(values);
      } else {
        result = sortTexts(c);
      }
      for (const old of sorted.values()) release(old.order, old.starts);
      sorted.clear();
      sorted.set(c, result);
    }
    return result;
  }
  // Descending: the groups of equal values from the last, each in the table's order; cells
  // without a number stay last.
  function descending({ order, starts, numbers }) {
    const n = numbers;
    const result = new Uint32Array(order.length);
    result.set(order.subarray(n), n);
    let p = 0;
    let end = n;
    for (let q = n - 1; q >= 0; q--) {
      if (!starts[q]) continue;
      result.set(order.subarray(q, end), p);
      p += end - q;
      end = q;
    }
    return result;
  }
  // Searching.
  let domFolded = null;
  function searchRows(query) {
    const folded = fold(query);
    const hits = new Uint8Array(total);
    if (folded === '') {
      hits.fill(1);
      return hits;
    }
    if (!domFolded) domFolded = domRows.map((row) => fold(Array.from(row.cells, (cell) => cell.textContent).join('\t')));
    for (let row = 0; row < tableRows; row++) if (domFolded[row].includes(folded)) hits[row] = 1;
    const escaped = folded.replace(/[\\\t\n\r<&]/g, (c) =>
      c === '\\' ? '\\\\' : c === '\t' ? '\\t' : c === '\n' ? '\\n' : c === '\r' ? '\\r' : c === '<' ? '\\l' : '\\a');
    const exact = (row) => cellTexts(row).some((text) => fold(text).includes(folded));
    // A block of ASCII alone is searched as it is, ignoring case, and needs no folded copy.
    const pattern = new RegExp(escaped.replace(/[.*+?^${}()|[\]\\/-]/g, '\\$&'), 'gi');
    for (const block of blocks) {
      if (block.folded === undefined) {
        if (!/[^\x00-\x7f]/.test(block.text)) {
          block.folded = false;
        } else {
          const text = fold(block.text);
          block.folded = text.length === block.text.length ? text : null;
        }
      }
      const { starts } = block;
      if (block.folded === null) {
        for (let line = 0; line < block.lines; line++) if (exact(block.first + line)) hits[block.first + line] = 1;
        continue;
      }
      const text = block.folded || block.text;
      const find = block.folded
        ? (from) => text.indexOf(escaped, from)
        : (from) => {
            pattern.lastIndex = from;
            const match = pattern.exec(text);
            return match ? match.index : -1;
          };
      let line = 0;
      for (let at = find(0); at >= 0; ) {
        while (starts[line + 1] <= at) line++;
        const row = block.first + line;
        if (!verifyHits || exact(row)) hits[row] = 1;
        line++;
        if (line >= block.lines) break;
        at = find(starts[line]);
      }
    }
    return hits;
  }

  // What is shown: the rows of the search in the chosen order.
  let sortColumn = -1;
  let sortDirection = 0;
  let hits = null;
  let shown = null;
  let tableOrder = null;
  const identity = () => tableOrder ?? (tableOrder = Uint32Array.from({ length: total }, (_, i) => i));
  function orderNow() {
    if (sortColumn < 0 || sortDirection === 0) return identity();
    const result = ascending(sortColumn);
    return sortDirection === 1 ? result.order : descending(result);
  }
  // An order made for one showing only, not one of those kept.
  const isOwn = (order) => order !== tableOrder && ![...sorted.values()].some((result) => result.order === order);
  function update() {
    const before = shown;
    let order = orderNow();
    if (hits) {
      const h = hits;
      const all = order;
      order = order.filter((row) => h[row] === 1);
      if (isOwn(all)) release(all);
    }
    if (before && before !== order && isOwn(before)) release(before);
    shown = order;
    status.textContent = `${shown.length} of ${total} rows`;
    render(true);
  }

  // Rows as elements: the table's own, or made from the data as text and links.
  function makeRow(row) {
    if (row < tableRows) return domRows[row];
    const tr = doc.createElement('tr');
    const fields = dataFields(row);
    for (let c = 0; c < columns; c++) {
      const td = doc.createElement('td');
      td.dir = 'auto';
      if (numeric[c]) td.className = 'quorvel-num';
      const [text, href] = decodeField(fields[c] ?? '');
      if (href !== null) {
        const a = doc.createElement('a');
        a.href = href;
        a.textContent = text;
        td.append(a);
      } else {
        td.textContent = text;
      }
      tr.append(td);
    }
    return tr;
  }

  const virtual = blocks.length > 0;
  let rowHeight = 0;
  let made = new Map();
  const padTop = doc.createElement('tr');
  const padBottom = doc.createElement('tr');
  for (const pad of [padTop, padBottom]) {
    pad.className = 'quorvel-pad';
    pad.setAttribute('aria-hidden', 'true');
    const td = doc.createElement('td');
    td.colSpan = Math.max(1, columns);
    pad.append(td);
  }
  // Browsers lay out boxes only up to some millions of pixels: taller tables scroll in proportion.
  const kMostHeight = 8000000;
  const kOverscan = 24;
  function render(reset) {
    if (!virtual) {
      body.replaceChildren(...Array.from(shown, (row) => domRows[row]));
      return;
    }
    const n = shown.length;
    if (reset) frame.scrollTop = 0;
    const headHeight = table.tHead.offsetHeight + (table.caption ? table.caption.offsetHeight : 0);
    const rowH = rowHeight || 32;
    const view = Math.max(rowH, frame.clientHeight - table.tHead.offsetHeight);
    const visible = Math.ceil(view / rowH) + 1;
    const full = n * rowH;
    const height = Math.min(full, kMostHeight);
    const top = Math.max(0, frame.scrollTop - headHeight + table.tHead.offsetHeight);
    let first;
    if (height === full) {
      first = Math.floor(top / rowH);
    } else {
      const range = Math.max(1, height - view);
      first = Math.round((Math.min(top, range) / range) * Math.max(0, n - visible));
    }
    first = Math.max(0, Math.min(first, n - 1));
    const start = Math.max(0, first - kOverscan) & ~1;
    const end = Math.min(n, first + visible + kOverscan);
    const before = height === full ? start * rowH : Math.max(0, top - (first - start) * rowH);
    const after = Math.max(0, height - before - (end - start) * rowH);
    const next = new Map();
    const rows = [];
    for (let p = start; p < end; p++) {
      const row = shown[p];
      const tr = made.get(row) ?? makeRow(row);
      tr.setAttribute('aria-rowindex', String(p + 2));
      next.set(row, tr);
      rows.push(tr);
    }
    made = next;
    padTop.firstChild.style.height = `${before}px`;
    padBottom.firstChild.style.height = `${after}px`;
    table.setAttribute('aria-rowcount', String(n + 1));
    body.replaceChildren(padTop, ...rows, padBottom);
    if (!rowHeight && rows.length) {
      rowHeight = Math.max(1, rows[0].getBoundingClientRect().height);
      render(false);
    }
  }

  // The controls, which only a page with its script can use.
  const tools = doc.querySelector('.quorvel-tools');
  const search = doc.getElementById('quorvel-search');
  const status = doc.getElementById('quorvel-status');
  tools.hidden = false;
  for (let c = 0; c < columns; c++) {
    const th = heads[c];
    if (numeric[c]) th.classList.add('quorvel-num');
    const button = doc.createElement('button');
    button.type = 'button';
    button.append(...Array.from(th.childNodes));
    th.append(button);
    button.addEventListener('click', () => {
      sortDirection = sortColumn === c ? (sortDirection + 1) % 3 : 1;
      sortColumn = c;
      heads.forEach((head, k) => {
        if (k === c && sortDirection !== 0) head.setAttribute('aria-sort', sortDirection === 1 ? 'ascending' : 'descending');
        else head.removeAttribute('aria-sort');
      });
      update();
    });
  }
  for (let c = 0; c < columns; c++) {
    if (!numeric[c]) continue;
    for (const row of domRows) row.cells[c]?.classList.add('quorvel-num');
  }
  let pending = 0;
  search.addEventListener('input', () => {
    clearTimeout(pending);
    pending = setTimeout(() => {
      const old = hits;
      hits = search.value === '' ? null : searchRows(search.value);
      update();
      release(old);
    }, total > 20000 ? 150 : 0);
  });
  if (virtual) {
    doc.body.classList.add('quorvel-virtual');
    let queued = false;
    frame.addEventListener(
      'scroll',
      () => {
        if (queued) return;
        queued = true;
        requestAnimationFrame(() => {
          queued = false;
          render(false);
        });
      },
      { passive: true },
    );
    addEventListener('resize', () => render(false));
  }
  shown = identity();
  status.textContent = `${total} of ${total} rows`;
  if (virtual) render(true);
  doc.documentElement.dataset.quorvelReady = 'true';
  performance.mark('quorvel-ready');
})();
