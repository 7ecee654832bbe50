// Writes a PNG of a page, for looking at it: node snapshot.mjs <url> <out.png>
import { launchBrowser } from './browser.mjs';

const [url, out] = process.argv.slice(2);
if (!url || !out) {
  console.error('usage: node snapshot.mjs <url> <out.png>');
  process.exit(2);
}
const browser = await launchBrowser();
try {
  const page = await browser.context.newPage();
  await page.goto(url);
  await page.waitForSelector('body[data-state]');
  await page.screenshot({ path: out, fullPage: true });
} finally {
  await browser.close();
}
