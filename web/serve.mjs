// A plain static server for the site: node serve.mjs SITE_DIR [PORT]. 127.0.0.1
// only; port 0 picks a free one. Prints the page's address. Files go out with
// validators (ETag, Last-Modified: a reload asks and gets 304 Not Modified)
// and compressed (br or gzip) where the browser takes it; addresses that do
// not decode get 400, paths leaving the site (by segment) 403, as serve-static
// checks them. The pages are cross-origin isolated (COOP and COEP), as the
// site's service worker makes them once it runs, unless `isolated` is false.
import { createServer } from 'node:http';
import { fileURLToPath } from 'node:url';
import compression from 'compression';
import finalhandler from 'finalhandler';
import serveStatic from 'serve-static';

// Starts serving `root`; resolves to the server and the page's address.
export function serve(root, port = 0, { isolated = true } = {}) {
  const compress = compression();
  const files = serveStatic(root, {
    index: ['index.html'],
    dotfiles: 'ignore',
    fallthrough: false, // its errors (400, 403, 404) are the answer
    setHeaders: (response) => {
      if (!isolated) return;
      response.setHeader('Cross-Origin-Opener-Policy', 'same-origin');
      response.setHeader('Cross-Origin-Embedder-Policy', 'require-corp');
    },
  });
  const server = createServer((request, response) => {
    const done = finalhandler(request, response, { env: 'production' });
    compress(request, response, (error) => (error ? done(error) : files(request, response, done)));
  });
  return new Promise((ready) => {
    server.listen(port, '127.0.0.1', () => {
      ready({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [root, port] = process.argv.slice(2);
  if (!root) {
    console.error('usage: node serve.mjs SITE_DIR [PORT]');
    process.exit(2);
  }
  const { url } = await serve(root, Number(port ?? 8080));
  console.log(`Serving ${root} at ${url} (Ctrl-C ends)`);
}
