// Opens modern pages in headless chromium and measures what a reader waits for: the first rows
// shown (first contentful paint, with the first rows in it), the page idle (its script done and
// the first idle callback after it), a sort and a search over all rows, and the tab's memory: the
// proportional set size of the renderer that holds the page, once idle and once after the sort
// and search (allRenderersMiB adds the spare renderer the browser keeps for a next tab).
//
//   node bench/modern_in_browser.mjs PAGE.html...      # one line of JSON per page
//
// Run through bench/modern_bench.sh. Needs tests/browser's packages (npm ci there) and chromium.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

const require = createRequire(new URL('../tests/browser/package.json', import.meta.url));
const playwright = await import(pathToFileURL(require.resolve('playwright-core')).href);
const { chromium } = playwright.chromium ? playwright : playwright.default;
const runs = Number(process.env.RUNS ?? 3);
const isRoot = process.getuid() === 0;

// The memory (proportional set size) of the renderer processes of the browser that runs with
// `profile`, in bytes, by process id. Renderers descend from that browser through its zygote.
// The browser's own interface (--top-chrome-webui, such as the omnibox popup) is no tab's.
function rendererBytes(profile) {
  const parent = new Map();
  const commandLine = new Map();
  for (const pid of fs.readdirSync('/proc').filter((entry) => /^\d+$/.test(entry))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      parent.set(pid, stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      commandLine.set(pid, fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0'));
    } catch {
      // gone meanwhile
    }
  }
  const browsers = [...commandLine].filter(([, args]) => args.some((arg) => arg === `--user-data-dir=${profile}`)
    && !args.some((arg) => arg.startsWith('--type='))).map(([pid]) => pid);
  const descends = (pid) => {
    for (let at = pid, depth = 0; at && depth < 6; at = parent.get(at), depth++) if (browsers.includes(at)) return true;
    return false;
  };
  const bytes = new Map();
  for (const [pid, args] of commandLine) {
    // A child may rewrite its command line as one string.
    const line = ` ${args.join(' ')} `;
    if (!line.includes(' --type=renderer ') || line.includes(' --top-chrome-webui ') || !descends(pid)) continue;
    try {
      const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      bytes.set(pid, Number(/^Pss:\s+(\d+) kB/m.exec(rollup)[1]) * 1024);
    } catch {
      // gone meanwhile
    }
  }
  return bytes;
}

// The tab's renderer among them: the one that grows by a block of memory the page fills at the
// end of a run (a spare renderer kept for the next tab does not).
async function tabRenderer(tab, profile) {
  const before = rendererBytes(profile);
  await tab.evaluate(() => {
    globalThis.quorvelBenchMarker = new Uint8Array(64 << 20).fill(1);
  });
  const after = rendererBytes(profile);
  let best = null;
  for (const [pid, bytes] of after) if (best === null || bytes - (before.get(pid) ?? 0) > best.grown) best = { pid, grown: bytes - (before.get(pid) ?? 0) };
  return best?.pid;
}

const sum = (bytes) => [...bytes.values()].reduce((a, b) => a + b, 0);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

for (const file of process.argv.slice(2)) {
  const samples = [];
  for (let run = 0; run < runs; run++) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-bench-chromium-'));
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
      headless: true,
      chromiumSandbox: !isRoot,
      args: ['--disable-background-networking', '--disable-component-update', '--no-first-run', '--disable-gpu',
        '--enable-precise-memory-info'],
      viewport: { width: 1200, height: 800 },
    });
    const tab = context.pages()[0] ?? (await context.newPage());
    await tab.goto(pathToFileURL(file).href, { waitUntil: 'load', timeout: 120000 });
    await tab.waitForFunction(() => document.documentElement.dataset.quorvelReady === 'true', null, { timeout: 120000 });
    const timing = await tab.evaluate(
      () =>
        new Promise((resolve) => {
          requestIdleCallback(() => {
            const paint = performance.getEntriesByName('first-contentful-paint')[0];
            const ready = performance.getEntriesByName('quorvel-ready')[0];
            resolve({ firstRows: paint?.startTime, ready: ready?.startTime, idle: performance.now() });
          });
        }),
    );
    const idleRenderers = rendererBytes(profile);
    // Sort (ascending by the first column, twice: from the input's order, then descending) and a search.
    const work = await tab.evaluate(async () => {
      const settle = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      const button = document.querySelector('thead th button');
      let start = performance.now();
      button.click();
      await settle();
      const sort = performance.now() - start;
      start = performance.now();
      button.click();
      await settle();
      const sortAgain = performance.now() - start;
      button.click();
      await settle();
      const search = document.getElementById('quorvel-search');
      const status = document.getElementById('quorvel-status');
      const total = Number(status.textContent.split(' of ')[1].split(' ')[0]);
      const changed = new Promise((resolve) =>
        new MutationObserver(() => resolve()).observe(status, { childList: true, characterData: true, subtree: true }));
      search.value = 'row 4242';
      start = performance.now();
      search.dispatchEvent(new Event('input'));
      await changed;
      await settle();
      // The pause the page waits for more typing before it searches a large table is not work.
      const debounce = total > 20000 ? 150 : 0;
      return { sort, sortAgain, search: performance.now() - start - debounce, found: status.textContent };
    });
    const heap = await tab.evaluate(() => performance.memory?.usedJSHeapSize ?? 0);
    const workedRenderers = rendererBytes(profile);
    const pid = await tabRenderer(tab, profile);
    samples.push({
      ...timing, ...work, heap,
      idleTab: idleRenderers.get(pid) ?? 0,
      tab: workedRenderers.get(pid) ?? 0,
      renderers: sum(workedRenderers),
    });
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  const pick = (key) => median(samples.map((sample) => sample[key]));
  const size = fs.statSync(file).size;
  console.log(JSON.stringify({
    page: path.basename(file),
    bytes: size,
    firstRowsMs: Math.round(pick('firstRows')),
    readyMs: Math.round(pick('ready')),
    idleMs: Math.round(pick('idle')),
    sortMs: Math.round(pick('sort')),
    sortDescendingMs: Math.round(pick('sortAgain')),
    searchMs: Math.round(pick('search')),
    found: samples[0].found,
    jsHeapMiB: Math.round(pick('heap') / 1048576),
    tabIdleMiB: Math.round(pick('idleTab') / 1048576),
    tabMiB: Math.round(pick('tab') / 1048576),
    tabPerPageSize: Number((pick('tab') / size).toFixed(2)),
    allRenderersMiB: Math.round(pick('renderers') / 1048576),
  }));
}
