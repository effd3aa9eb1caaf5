// The page's build folder served on loopback as a host serves it, for the browser test, the
// online test and the page's benchmarks: each keeps its own server (holds, cuts, a proxy to the
// game server) around these two pieces.
import { existsSync, readFileSync, statSync } from 'node:fs';
import { extname, join, normalize, sep } from 'node:path';

export const kTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.png': 'image/png',
  '.svg': 'image/svg+xml', '.ico': 'image/x-icon', '.webmanifest': 'application/manifest+json',
};

// The file that `path` (a URL's decoded path) names in `folder`, or null: outside the folder,
// a compressed copy asked for by its own name, or no such file.
export function buildFile(folder, path) {
  const file = normalize(join(folder, path.endsWith('/') ? path + 'index.html' : path));
  if (file !== folder && !file.startsWith(folder + sep)) return null;
  if (/\.(gz|br)$/.test(file)) return null;
  try {
    return statSync(file).isFile() ? file : null;
  } catch {
    return null;
  }
}

// Answers with `file`, its build's compressed copy where the browser takes one; returns the
// encoding sent, or null. Throws, having sent nothing, when the file cannot be read.
export function sendBuildFile(req, res, file, cacheControl) {
  const headers = { 'Content-Type': kTypes[extname(file)] ?? 'application/octet-stream',
                    'Cache-Control': cacheControl };
  const accept = req.headers['accept-encoding'] ?? '';
  let sent = file, encoding = null;
  for (const [name, suffix] of [['br', '.br'], ['gzip', '.gz']])
    if (accept.includes(name) && existsSync(file + suffix)) {
      headers['Content-Encoding'] = encoding = name;
      sent = file + suffix;
      break;
    }
  const bytes = readFileSync(sent);  // before the head: a file gone meanwhile throws here
  res.writeHead(200, headers);
  res.end(bytes);
  return encoding;
}
