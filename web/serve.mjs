// Serves the assembled page (build/wasi/web by default) on localhost, with
// the headers that make it cross-origin isolated, or without them:
//   node web/serve.mjs [--port N] [--no-isolation] [DIR]
import { createReadStream } from 'node:fs';
import { stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

const ISOLATION = {
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp',
};

// The file a request names under root; null for anything outside it.
// Throws for a target that is no URL or a path that does not decode.
function fileFor(root, url) {
  const path = decodeURIComponent(new URL(url, 'http://localhost').pathname);
  const file = normalize(join(root, path.endsWith('/') ? `${path}index.html` : path));
  return file.startsWith(root + sep) ? file : null;
}

function refuse(response, status, text) {
  response.writeHead(status, { 'Content-Type': 'text/plain' }).end(`${text}\n`);
}

// Resolves to the listening server; port 0 takes any free one.
export function serve({ root, port = 8000, isolation = true }) {
  const top = resolve(root);
  const server = createServer(async (request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.setHeader('Allow', 'GET, HEAD');
      refuse(response, 405, 'method not allowed: only GET and HEAD are served');
      return;
    }
    let file;
    try {
      file = fileFor(top, request.url);
    } catch {
      refuse(response, 400, 'bad request: the target is no URL or its path does not decode');
      return;
    }
    const found = file && (await stat(file).catch(() => null));
    if (!found?.isFile()) {
      refuse(response, 404, 'not found');
      return;
    }
    response.writeHead(200, {
      'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream',
      'Cache-Control': 'no-cache',
      ...(isolation ? ISOLATION : {}),
    });
    createReadStream(file).on('error', () => response.destroy()).pipe(response);
  });
  return new Promise((done) => server.listen(port, '127.0.0.1', () => done(server)));
}

function options(args) {
  const chosen = {
    root: fileURLToPath(new URL('../build/wasi/web/', import.meta.url)),
    port: 8000,
    isolation: true,
  };
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--no-isolation') {
      chosen.isolation = false;
    } else if (args[i] === '--port') {
      chosen.port = Number(args[++i]);
    } else {
      chosen.root = args[i];
    }
  }
  return chosen;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const chosen = options(process.argv.slice(2));
  const server = await serve(chosen);
  const how = chosen.isolation ? 'cross-origin isolated' : 'without the isolation headers';
  console.log(`serving ${resolve(chosen.root)} ${how} at http://127.0.0.1:${server.address().port}/`);
}
