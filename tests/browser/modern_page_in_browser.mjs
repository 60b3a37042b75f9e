// Modern pages made by quorvel-page, checked as a reader and the tools of the trade see them: the
// Nu HTML checker (vnu-jar, run with the system's Java) and axe-core in chromium find nothing, and
// in chromium the pages sort, search, scroll a million rows, pause their banner and run nothing
// from their data.
//
//   QUORVEL_PAGE=build/debug/cli/quorvel-page node tests/browser/modern_page_in_browser.mjs [OUT_DIR]
//
// The pages and the light and dark screenshots stay in OUT_DIR (or QUORVEL_BROWSER_OUT). CHROMIUM
// names the browser when it is not "chromium" on the PATH; JAVA the Java runtime ("java").
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

const require = createRequire(import.meta.url);
const quorvelPage = process.env.QUORVEL_PAGE;
const outDir = path.resolve(process.argv[2] ?? process.env.QUORVEL_BROWSER_OUT ?? 'browser-modern-pages');
const isRoot = process.getuid() === 0;
const collator = new Intl.Collator('en', { numeric: true });

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const folder of (process.env.PATH ?? '').split(path.delimiter)) {
    const candidate = path.join(folder || '.', 'chromium');
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  throw new Error('chromium not found: run scripts/install-deps.sh browser, or set CHROMIUM');
}

function makePage(name, args, csv) {
  const file = path.join(outDir, name);
  const all = [...args];
  if (csv !== undefined) {
    const csvFile = path.join(outDir, name.replace(/\.html$/, '.csv'));
    fs.writeFileSync(csvFile, csv);
    all.unshift('--csv', csvFile);
  }
  execFileSync(quorvelPage, ['--style', 'modern', ...all, '--output', file], {
    env: { ...process.env, SOURCE_DATE_EPOCH: '1700000000' },
    stdio: ['ignore', 'inherit', 'inherit'],
  });
  return file;
}

const pwn = 'window.__pwned=1';
const hostileCells = [
  `</script><script>${pwn}</script>`,
  `<img src=x onerror="${pwn}">`,
  '<!-- open comment',
  '</template><b>out</b>',
  'back\\slash and tab\tinside',
  'line\u2028sep\u2029para',
];
const hostileCsv = (rows) => {
  const quote = (text) => `"${text.replaceAll('"', '""')}"`;
  const lines = ['Text,Number'];
  for (let i = 1; i <= rows; i++) lines.push(`${quote(hostileCells[i % hostileCells.length])},${i}`);
  return `${lines.join('\n')}\n`;
};

// Cells of every kind: text that sorts with its numbers as numbers, numbers in several notations
// with blanks, and a column that a single word makes text.
const kinds = [
  ['Name', 'Amount', 'Mixed'],
  ['Row 10', '1,234.5', '3'],
  ['row 2', '-3', 'x'],
  ['Row 2', '7%', '1'],
  ['Zoë', '', '2'],
  ['zoe', '.5', ''],
  ['Émile', '6.02e23', '10'],
  ['Row 1', '-3', '9'],
  ['שלום', '42', '4'],
];
const kindsCsv = `${kinds.map((row) => row.map((cell) => `"${cell}"`).join(',')).join('\n')}\n`;

// Random texts that exercise the fast sort's keys: letters of both cases, digit runs with leading
// zeros, spaces, ASCII punctuation, and some that are not ASCII, which the collator sorts alone.
// With `fewOthers`, only every hundredth text holds a piece that is not ASCII: the few texts the
// keys cannot order go in among the others one by one.
function randomTexts(count, seed, fewOthers = false) {
  let state = seed;
  const next = (n) => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state % n;
  };
  const pieces = ['a', 'B', 'b', 'A', 'z', 'Z', '0', '00', '1', '9', '10', '007', ' ', '-', '.', ',', '_', '(',
    '#', '$', '+', '~', '\''];
  const others = ['é', 'É', 'ß'];
  const all = [...pieces, ...others];
  return Array.from({ length: count }, (_, i) => {
    const text = Array.from({ length: next(7) }, () => (fewOthers ? pieces : all)[next((fewOthers ? pieces : all).length)]).join('');
    return fewOthers && i % 100 === 7 ? `${text.slice(0, 2)}${others[next(others.length)]}${text.slice(2)}` : text;
  });
}
const sortCsvOf = (texts) => `Text,Row\n${texts.map((text, i) => `"${text.replaceAll('"', '""')}",${i + 1}`).join('\n')}\n`;
const sortCases = [
  { name: 'sorting', texts: randomTexts(2500, 42) },
  { name: 'sortingFewOthers', texts: randomTexts(2500, 7, true) },
];

const pages = {};
let browser;
let userDataDir;

before(async () => {
  assert.ok(quorvelPage, 'QUORVEL_PAGE must name the quorvel-page program');
  fs.mkdirSync(outDir, { recursive: true });
  pages.demo = makePage('modern-demo.html', ['--columns', '3', '--rows', '12', '--scroll-text']);
  pages.plain = makePage('modern-plain.html', ['--columns', '2', '--rows', '3']);
  pages.headerOnly = makePage('modern-header-only.html', [], 'Only title\n');
  pages.oneColumn = makePage('modern-one-column.html', ['--link', 'https://example.org/?a=1&b=2'], 'N\n3\n1\n2\n');
  pages.kinds = makePage('modern-kinds.html', ['--title', 'Kinds & <sorts>', '--banner', 'News: <b>sale</b> & more'],
    kindsCsv);
  pages.hostile = makePage('modern-hostile.html', ['--caption', `Caption <script>${pwn}</script>`], hostileCsv(12));
  pages.hostileLarge = makePage('modern-hostile-large.html', [], hostileCsv(3000));
  pages.markup = makePage('modern-markup.html', ['--html', '--link', 'javascript:alert(1)', '--link-text', 'bad'],
    `A,B\n"<img src=x onerror=""${pwn}"">","<script>${pwn}</script><a href=""javascript:${pwn}"">j</a>"\n`);
  pages.paged = makePage('modern-paged.html', ['--rows', '25', '--rows-per-page', '10']);
  pages.paged2 = path.join(outDir, 'modern-paged-2.html');
  pages.paged3 = path.join(outDir, 'modern-paged-3.html');
  pages.large = makePage('modern-large.html', ['--rows', '5000']);
  for (const { name, texts } of sortCases) pages[name] = makePage(`modern-${name}.html`, [], sortCsvOf(texts));
  pages.million = makePage('modern-million.html', ['--rows', '1000000']);

  const { chromium } = await import('playwright-core');
  userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-chromium-'));
  browser = await chromium.launchPersistentContext(userDataDir, {
    executablePath: findChromium(),
    headless: true,
    chromiumSandbox: !isRoot,
    args: ['--disable-background-networking', '--disable-component-update', '--no-first-run', '--disable-gpu'],
    viewport: { width: 1000, height: 700 },
  });
});

after(async () => {
  await browser?.close();
  if (userDataDir) fs.rmSync(userDataDir, { recursive: true, force: true });
});

async function open(file, { colorScheme = 'light', reducedMotion = 'no-preference' } = {}) {
  const tab = await browser.newPage();
  await tab.emulateMedia({ colorScheme, reducedMotion });
  const errors = [];
  tab.on('pageerror', (error) => errors.push(error.message));
  tab.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  await tab.goto(pathToFileURL(file).href, { waitUntil: 'load' });
  await tab.waitForFunction(() => document.documentElement.dataset.quorvelReady === 'true' || !document.querySelector('thead'));
  return { tab, errors };
}

// What the table shows now: the rendered rows' cell texts and row numbers.
function shownRows() {
  return [...document.querySelectorAll('#quorvel-table tbody tr:not(.quorvel-pad)')].map((row) => ({
    index: Number(row.getAttribute('aria-rowindex') ?? 0),
    cells: [...row.cells].map((cell) => cell.textContent),
  }));
}

const afterFrames = () =>
  new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 0))));

test('the Nu HTML checker finds no error and no warning on modern pages of every kind', () => {
  const checked = Object.entries(pages)
    // The markup page's markup is its author's; the million rows are the large form's again.
    .filter(([name]) => name !== 'million' && name !== 'markup')
    .map(([, file]) => file);
  const vnu = require.resolve('vnu-jar');
  const jar = path.join(path.dirname(vnu), 'build', 'dist', 'vnu.jar');
  let output = '';
  try {
    output = execFileSync(process.env.JAVA ?? 'java', ['-jar', jar, '--also-check-css', '--format', 'json', ...checked], {
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'pipe'],
    });
  } catch (error) {
    output = error.stderr || error.stdout || String(error);
  }
  const text = output.trim();
  const messages = text === '' ? [] : JSON.parse(text).messages;
  assert.deepEqual(messages, [], JSON.stringify(messages, null, 1));
});

test('axe-core finds no accessibility violation, light or dark, wide or narrow', async () => {
  const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
  for (const [name, file] of Object.entries(pages)) {
    if (name === 'million' || name === 'markup') continue;
    for (const colorScheme of ['light', 'dark']) {
      const { tab } = await open(file, { colorScheme });
      // Run as the browser's own tooling runs it: the page's policy is for the page's scripts.
      await tab.evaluate(axeSource);
      const violations = await tab.evaluate(async () => {
        const result = await window.axe.run(document, { resultTypes: ['violations'] });
        return result.violations.map((v) => ({ id: v.id, nodes: v.nodes.map((n) => n.target.join(' ')).slice(0, 3) }));
      });
      await tab.close();
      assert.deepEqual(violations, [], `${name}, ${colorScheme}: ${JSON.stringify(violations)}`);
    }
  }
});

test('every column kind sorts on click, Enter and Space: ascending, descending, as written', async () => {
  const { tab, errors } = await open(pages.kinds);
  const rows = kinds.slice(1);
  const byNumber = (text) => (text.trim() === '' ? NaN : Number(text.replace(/,/g, '').replace(/%$/, '')));
  const expectedOrder = (column, direction, numeric) => {
    const order = rows.map((_, i) => i);
    const compare = (a, b) => {
      if (numeric) {
        const x = byNumber(rows[a][column]);
        const y = byNumber(rows[b][column]);
        if (Number.isNaN(x) || Number.isNaN(y)) return Number.isNaN(x) - Number.isNaN(y);
        return direction * (x - y);
      }
      return direction * collator.compare(rows[a][column], rows[b][column]);
    };
    return order.sort((a, b) => compare(a, b) || a - b).map((i) => rows[i]);
  };
  const alignment = await tab.evaluate(() =>
    [...document.querySelectorAll('thead th')].map((th) => th.classList.contains('quorvel-num')));
  assert.deepEqual(alignment, [false, true, false], 'only the column of numbers is numeric');

  const ways = ['click', 'Enter', ' '];
  for (const [column, numeric] of [[0, false], [1, true], [2, false]]) {
    const button = tab.locator('thead th button').nth(column);
    for (const [step, direction] of [[0, 1], [1, -1], [2, 0]]) {
      const way = ways[(column + step) % ways.length];
      if (way === 'click') await button.click();
      else {
        await button.focus();
        await tab.keyboard.press(way === ' ' ? 'Space' : way);
      }
      const seen = await tab.evaluate(`(async () => {
        await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
        return {
          rows: (${shownRows})().map((row) => row.cells),
          sort: [...document.querySelectorAll('thead th')].map((th) => th.getAttribute('aria-sort')),
        };
      })()`);
      const expected = direction === 0 ? rows : expectedOrder(column, direction, numeric);
      assert.deepEqual(seen.rows, expected, `column ${column}, step ${step} by ${way}`);
      const state = direction === 1 ? 'ascending' : direction === -1 ? 'descending' : null;
      assert.deepEqual(seen.sort, [0, 1, 2].map((c) => (c === column ? state : null)));
    }
  }
  assert.deepEqual(errors, []);
  await tab.close();
});

for (const { name, texts: sortTexts } of sortCases)
test(`text sorts as Intl.Collator orders it, over table rows and data rows alike (${name})`, async () => {
  const { tab, errors } = await open(pages[name]);
  await tab.locator('thead th button').first().click();
  // Every row, read window by window down the whole table.
  const seen = await tab.evaluate(`(async () => {
    const frame = document.querySelector('.quorvel-frame');
    const rows = new Map();
    for (let top = 0; ; top += frame.clientHeight / 2) {
      frame.scrollTop = top;
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 0))));
      for (const row of (${shownRows})()) rows.set(row.index, row.cells[1]);
      if (top > frame.scrollHeight) break;
    }
    return [...rows].sort((a, b) => a[0] - b[0]).map(([, number]) => Number(number));
  })()`);
  const expected = sortTexts.map((_, i) => i).sort((a, b) => collator.compare(sortTexts[a], sortTexts[b]) || a - b)
    .map((i) => i + 1);
  assert.equal(seen.length, expected.length);
  assert.deepEqual(seen, expected);
  assert.deepEqual(errors, []);
  await tab.close();
});

test('the search keeps the rows that hold its text in any cell, case and accents aside', async () => {
  const { tab, errors } = await open(pages.kinds);
  for (const [query, expected] of [
    ['row 2', [kinds[2], kinds[3]]],
    ['EMILE', [kinds[6]]],
    ['zoe', [kinds[4], kinds[5]]],
    ['-3', [kinds[2], kinds[7]]],
    ['nothing here', []],
    ['', kinds.slice(1)],
  ]) {
    await tab.fill('#quorvel-search', query);
    await tab.waitForFunction(
      (count) => document.getElementById('quorvel-status').textContent === `${count} of 8 rows`,
      expected.length,
    );
    const seen = await tab.evaluate(`(${shownRows})().map((row) => row.cells)`);
    assert.deepEqual(seen, expected, query);
  }
  assert.deepEqual(errors, []);
  await tab.close();
});

test('a million rows: first and last rows, sort and search over all, a few hundred rows in the DOM', async () => {
  const { tab, errors } = await open(pages.million);
  const state = async () =>
    tab.evaluate(`(async () => {
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 0))));
      return {
        rows: (${shownRows})(),
        inDom: document.querySelectorAll('tr').length,
        status: document.getElementById('quorvel-status').textContent,
      };
    })()`);
  const rowText = (n) => Array(5).fill(`Row ${n}`);
  const check = (seen, number) => {
    for (const row of seen.rows) assert.deepEqual(row.cells, rowText(number(row.index)), `row at ${row.index}`);
    assert.ok(seen.inDom < 500, `${seen.inDom} rows in the DOM`);
  };
  let seen = await state();
  assert.equal(seen.status, '1000000 of 1000000 rows');
  assert.deepEqual(seen.rows[0].cells, rowText(1));
  check(seen, (index) => index - 1);

  await tab.evaluate(() => {
    const frame = document.querySelector('.quorvel-frame');
    frame.scrollTop = frame.scrollHeight;
  });
  seen = await state();
  assert.deepEqual(seen.rows.at(-1).cells, rowText(1000000), 'the last row at the end');
  check(seen, (index) => index - 1);
  await tab.evaluate(() => {
    const frame = document.querySelector('.quorvel-frame');
    frame.scrollTop = frame.scrollHeight / 2;
  });
  seen = await state();
  check(seen, (index) => index - 1);
  await tab.evaluate(() => {
    document.querySelector('.quorvel-frame').scrollTop = 0;
  });
  seen = await state();
  assert.deepEqual(seen.rows[0].cells, rowText(1), 'back at the start');

  await tab.locator('thead th button').first().click();
  await tab.locator('thead th button').first().click();
  seen = await state();
  assert.deepEqual(seen.rows[0].cells, rowText(1000000), 'descending starts at the last row');
  check(seen, (index) => 1000001 - (index - 1));

  await tab.fill('#quorvel-search', 'ROW 99999');
  await tab.waitForFunction(() => document.getElementById('quorvel-status').textContent === '11 of 1000000 rows');
  seen = await state();
  assert.deepEqual(
    seen.rows.map((row) => row.cells[0]),
    ['Row 999999', 'Row 999998', 'Row 999997', 'Row 999996', 'Row 999995', 'Row 999994', 'Row 999993',
      'Row 999992', 'Row 999991', 'Row 999990', 'Row 99999'],
  );
  assert.deepEqual(errors, []);
  await tab.close();
});

test('hostile cells, captions and links run nothing, in table rows and in the data', async () => {
  for (const name of ['hostile', 'hostileLarge', 'markup']) {
    const { tab, errors } = await open(pages[name]);
    await tab.evaluate(() => {
      const frame = document.querySelector('.quorvel-frame');
      frame.scrollTop = frame.scrollHeight;
    });
    await tab.evaluate(afterFrames);
    const seen = await tab.evaluate(() => ({
      pwned: typeof window.__pwned,
      images: document.images.length,
      scripts: document.scripts.length,
      javascriptLinks: [...document.querySelectorAll('a')].filter((a) => /^\s*javascript:/i.test(a.getAttribute('href')))
        .length,
      cells: [...document.querySelectorAll('tbody tr:not(.quorvel-pad)')].map((row) => row.cells[0]?.textContent),
      footer: document.querySelector('footer').textContent,
    }));
    assert.equal(seen.pwned, 'undefined', name);
    assert.equal(seen.scripts, name === 'markup' ? 2 : 1, `${name}: the page's own script, and the markup's`);
    if (name !== 'markup') {
      assert.equal(seen.images, 0, name);
      // The last rows, made from the data block for the large page, show the texts as written.
      const last = name === 'hostile' ? 12 : 3000;
      assert.equal(seen.cells.at(-1), hostileCells[last % hostileCells.length], name);
      assert.deepEqual(errors, [], name);
    } else {
      // Markup takes effect, but the policy stops what it would run.
      assert.ok(seen.footer.includes('bad'), 'the link of another scheme is its text');
    }
    assert.equal(seen.javascriptLinks, name === 'markup' ? 1 : 0, name);
    if (name === 'markup') {
      await tab.locator('a[href^="javascript"]').click();
      await tab.evaluate(afterFrames);
      assert.equal(await tab.evaluate(() => typeof window.__pwned), 'undefined', 'a javascript: link does not run');
    }
    await tab.close();
  }
});

test('the banner scrolls, pauses with its button (aria-pressed) and stands still for less motion', async () => {
  const { tab, errors } = await open(pages.kinds);
  const text = tab.locator('.quorvel-banner-text');
  const button = tab.getByRole('button', { name: 'Pause scrolling' });
  assert.equal(await text.evaluate((node) => getComputedStyle(node).animationPlayState), 'running');
  await button.focus();
  await tab.keyboard.press('Space');
  assert.equal(await button.getAttribute('aria-pressed'), 'true');
  assert.equal(await text.evaluate((node) => getComputedStyle(node).animationPlayState), 'paused');
  await button.click();
  assert.equal(await button.getAttribute('aria-pressed'), 'false');
  await tab.close();

  // The README's pictures, with the banner standing still so that its text reads.
  const light = await open(pages.kinds, { reducedMotion: 'reduce' });
  await light.tab.screenshot({ path: path.join(outDir, 'modern-light.png') });
  await light.tab.close();
  const dark = await open(pages.kinds, { colorScheme: 'dark', reducedMotion: 'reduce' });
  await dark.tab.screenshot({ path: path.join(outDir, 'modern-dark.png') });
  const background = await dark.tab.evaluate(() => getComputedStyle(document.body).backgroundColor);
  assert.equal(background, 'rgb(22, 24, 28)', 'the dark scheme');
  await dark.tab.close();

  const still = await open(pages.kinds, { reducedMotion: 'reduce' });
  assert.equal(await still.tab.locator('.quorvel-banner-text').evaluate((node) => getComputedStyle(node).animationName),
    'none');
  assert.equal(await still.tab.getByRole('button', { name: 'Pause scrolling' }).isVisible(), false);
  await still.tab.close();
  assert.deepEqual(errors, []);
});

test('a set of modern pages links with rel="prev" and rel="next"', async () => {
  const { tab, errors } = await open(pages.paged2);
  const links = await tab.evaluate(() =>
    [...document.querySelectorAll('caption a')].map((a) => [a.rel, a.getAttribute('href')]));
  assert.deepEqual(links, [['prev', 'modern-paged.html'], ['next', 'modern-paged-3.html']]);
  assert.equal(await tab.evaluate(() => document.getElementById('quorvel-status').textContent), '10 of 10 rows');
  assert.deepEqual(errors, []);
  await tab.close();
});
