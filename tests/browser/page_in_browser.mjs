// Opens pages made by quorvel-page in Debian's chromium and checks what a reader of them sees.
//
//   QUORVEL_PAGE=build/debug/cli/quorvel-page node tests/browser/page_in_browser.mjs [OUT_DIR]
//
// The pages and a screenshot of the demo page are kept in OUT_DIR (or QUORVEL_BROWSER_OUT).
// CHROMIUM names the browser when it is not "chromium" on the PATH.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';

const quorvelPage = process.env.QUORVEL_PAGE;
const outDir = path.resolve(process.argv[2] ?? process.env.QUORVEL_BROWSER_OUT ?? 'browser-pages');
// A fixed moment makes the pages, and so the expected credit line, the same on every run.
const sourceDateEpoch = '1700000000';
const timeText = '14.11.2023 22:13:20';
const isRoot = process.getuid() === 0;

const chromiumFlags = [
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-gpu',
  '--disable-quic',
];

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

async function loadPlaywright() {
  try {
    return await import('playwright-core');
  } catch (error) {
    throw new Error(`playwright-core is missing: run "npm ci" in ${path.dirname(new URL(import.meta.url).pathname)}`,
      { cause: error });
  }
}

function makePage(name, args) {
  const file = path.join(outDir, name);
  // Bounded: a page takes well under a second; a run that hangs is killed and fails the test.
  execFileSync(quorvelPage, [...args, '--output', file], {
    env: { ...process.env, SOURCE_DATE_EPOCH: sourceDateEpoch },
    stdio: ['ignore', 'inherit', 'inherit'],
    timeout: 30000,
    killSignal: 'SIGKILL',
  });
  return file;
}

// A table of R rows and N columns whose every cell in row r reads `Row r`, as the demo makes it.
function demoCells(columns, rows) {
  return Array.from({ length: rows }, (_, row) => Array(columns).fill(`Row ${row + 1}`));
}

function columnTitles(columns) {
  return Array.from({ length: columns }, (_, column) => `Column ${column + 1}`);
}

const demoLink = { href: 'https://example.org/', text: 'Link to a cewl site' };
const demoTexts = { title: 'Test HTML table', caption: 'Test Table' };

const csvText = [
  'Name,Mail,Note',
  'Zoë,<a@b.example>,é ü € 漢',
  '"Smith, Jo",<script>window.__pwned=1</script>,"<img src=x onerror=""window.__pwned=1"">"',
  'Tom,before <script>window.__pwned=1</script> after,"<b>bold</b> & ""quoted"""',
  'Ann,<img src=x onerror="window.__pwned=1"> tail',
  '',
].join('\n');

// Each page, how quorvel-page makes it, and what a reader must see in it.
const pages = [
  {
    name: 'demo-banner.html',
    args: ['--scroll-text'],
    banner: true,
    ...demoTexts,
    titles: columnTitles(5),
    cells: demoCells(5, 20),
    links: [demoLink],
  },
  {
    name: 'demo-plain.html',
    args: ['--columns', '2', '--rows', '7'],
    banner: false,
    ...demoTexts,
    titles: columnTitles(2),
    cells: demoCells(2, 7),
    links: [demoLink],
  },
  {
    name: 'guests.html',
    csv: csvText,
    args: ['--title', 'Gäste & <Freunde>', '--caption', 'Caption <script>window.__pwned=1</script> €',
      '--link', 'https://example.org/?a=1&b=2', '--link-text', 'Home & <away>'],
    banner: false,
    title: 'Gäste & <Freunde>',
    caption: 'Caption <script>window.__pwned=1</script> €',
    titles: ['Name', 'Mail', 'Note'],
    cells: [
      ['Zoë', 'a@b.example', 'é ü € 漢'],
      // Only an address in angle brackets is a mail link; other text in them stays text.
      ['Smith, Jo', '<script>window.__pwned=1</script>', '<img src=x onerror="window.__pwned=1">'],
      ['Tom', 'before <script>window.__pwned=1</script> after', '<b>bold</b> & "quoted"'],
      ['Ann', '<img src=x onerror="window.__pwned=1"> tail', ''],
    ],
    links: [
      { href: 'mailto:a@b.example', text: 'a@b.example' },
      { href: 'https://example.org/?a=1&b=2', text: 'Home & <away>' },
    ],
  },
];

let context;
let userDataDir;

before(async () => {
  assert.ok(quorvelPage, 'QUORVEL_PAGE must name the quorvel-page program');
  fs.mkdirSync(outDir, { recursive: true });
  for (const page of pages) {
    const args = [...page.args];
    if (page.csv !== undefined) {
      const csvFile = path.join(outDir, page.name.replace(/\.html$/, '.csv'));
      fs.writeFileSync(csvFile, page.csv);
      args.unshift('--csv', csvFile);
    }
    page.file = makePage(page.name, args);
  }

  const { chromium } = await loadPlaywright();
  userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-chromium-'));
  context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: findChromium(),
    headless: true,
    // Playwright adds --no-sandbox unless the sandbox is asked for; only root needs it off.
    chromiumSandbox: !isRoot,
    args: chromiumFlags,
    viewport: { width: 1000, height: 700 },
  });
});

after(async () => {
  await context?.close();
  if (userDataDir) fs.rmSync(userDataDir, { recursive: true, force: true });
});

// Opens `file` in a new tab; `errors` collects whatever the page's scripts throw or log as errors.
async function open(file) {
  const tab = await context.newPage();
  const errors = [];
  tab.on('pageerror', (error) => errors.push(error.message));
  tab.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  await tab.goto(pathToFileURL(file).href, { waitUntil: 'load' });
  return { tab, errors };
}

// Everything a reader can see of the page's table and links, as text.
function readPage() {
  const texts = (selector, root = document) => [...root.querySelectorAll(selector)].map((node) => node.textContent);
  const meta = document.querySelector('meta[http-equiv="content-type"]');
  return {
    compatMode: document.compatMode,
    characterSet: document.characterSet,
    contentType: meta?.getAttribute('content'),
    title: document.title,
    caption: document.querySelector('table > caption')?.textContent,
    titles: texts('table th'),
    cells: [...document.querySelectorAll('table tr')]
      .filter((row) => row.querySelector('td'))
      .map((row) => texts('td', row)),
    links: [...document.querySelectorAll('a')].map((a) => ({ href: a.getAttribute('href'), text: a.textContent })),
    marquees: document.querySelectorAll('marquee').length,
    buttons: texts('button'),
    scripts: document.scripts.length,
    images: document.images.length,
    pwned: typeof window.__pwned,
    body: document.body.textContent,
  };
}

test('chromium runs headless with a fresh profile, and without its sandbox only as root', () => {
  // Every process of this browser names the profile folder; only its helpers carry a --type.
  const commandLines = fs
    .readdirSync('/proc')
    .filter((entry) => /^\d+$/.test(entry))
    .map((pid) => {
      try {
        return fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
      } catch {
        return [];
      }
    })
    .filter((args) => args.includes(`--user-data-dir=${userDataDir}`) && !args.some((arg) => arg.startsWith('--type=')));
  assert.equal(commandLines.length, 1, 'one browser process for the profile');
  const [args] = commandLines;
  assert.ok(args.includes('--headless'), 'headless');
  for (const flag of chromiumFlags) assert.ok(args.includes(flag), flag);
  assert.equal(args.includes('--no-sandbox'), isRoot, `--no-sandbox exactly when root (root: ${isRoot})`);
});

for (const expected of pages) {
  test(`${expected.name} reads as made`, async () => {
    const { tab, errors } = await open(expected.file);
    const seen = await tab.evaluate(readPage);
    await tab.close();

    // HTML 4.01 Transitional without a system identifier asks for quirks mode.
    assert.equal(seen.compatMode, 'BackCompat');
    // Browsers take the ISO-8859-1 label as windows-1252: the same characters for the bytes A0 to FF
    // that the page holds for é and ü; € and 漢 go as character references.
    assert.equal(seen.contentType, 'text/html; charset=ISO-8859-1');
    assert.equal(seen.characterSet, 'windows-1252');
    assert.equal(seen.title, expected.title);
    assert.equal(seen.caption, expected.caption);
    assert.deepEqual(seen.titles, expected.titles);
    assert.deepEqual(seen.cells, expected.cells);
    assert.deepEqual(seen.links, expected.links);
    assert.ok(seen.body.includes(`© 2004${timeText}`), 'credit line with the fixed moment');

    assert.equal(seen.marquees, expected.banner ? 1 : 0);
    assert.deepEqual(seen.buttons, expected.banner ? ['Pause scrolling Text', 'Continue scrolling'] : []);
    // Nothing from the caller's texts became an element, and nothing ran.
    assert.equal(seen.scripts, 0);
    assert.equal(seen.images, 0);
    assert.equal(seen.pwned, 'undefined');
    assert.deepEqual(errors, []);
  });
}

// The banner text's left edge: the marquee moves its content, not itself.
function bannerTextLeft() {
  const text = [...document.querySelector('marquee').childNodes].find(
    (node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim() !== '');
  const range = document.createRange();
  range.selectNodeContents(text);
  return range.getBoundingClientRect().left;
}

// Waits, polling, until the banner text's left edge `left` satisfies `condition` (an expression
// in the page that may also use `right`, the marquee's right edge); returns that edge.
async function waitForBanner(tab, condition, timeout = 5000) {
  const done = await tab.waitForFunction(
    `(() => {
      const left = (${bannerTextLeft})();
      const right = document.querySelector('marquee').getBoundingClientRect().right;
      return (${condition}) && { left };
    })()`,
    undefined,
    { polling: 'raf', timeout },
  );
  return (await done.jsonValue()).left;
}

// Stillness has no event to wait for: the banner must keep its place for a whole second of frames.
async function positionsOverASecond(tab) {
  return tab.evaluate(`new Promise((resolve) => {
    const seen = new Set();
    const start = performance.now();
    const frame = () => {
      seen.add((${bannerTextLeft})());
      if (performance.now() - start < 1000) requestAnimationFrame(frame);
      else resolve([...seen]);
    };
    requestAnimationFrame(frame);
  })`);
}

test('the banner scrolls, pauses and continues with its buttons', async () => {
  const banner = pages.find((page) => page.banner);
  const { tab, errors } = await open(banner.file);

  const first = await tab.evaluate(bannerTextLeft);
  await waitForBanner(tab, `left !== ${first}`);
  // The text enters from the right; the screenshot shows the start of it.
  await waitForBanner(tab, 'left < right - 250', 30000);
  await tab.screenshot({ path: path.join(outDir, 'demo-page.png'), fullPage: true });

  await tab.getByRole('button', { name: 'Pause scrolling Text' }).click();
  // Let a frame that was already on its way land before measuring.
  await tab.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const paused = await positionsOverASecond(tab);
  assert.equal(paused.length, 1, `the paused banner moved from ${paused[0]} to ${paused.at(-1)}`);

  await tab.getByRole('button', { name: 'Continue scrolling' }).click();
  await waitForBanner(tab, `left !== ${paused[0]}`);

  assert.deepEqual(errors, []);
  await tab.close();
});
