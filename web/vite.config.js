// The page's bundle, into build/web/ beside the engine (build.sh copies the
// engine's files in web/engine/ of the build first, through ORVEK_ENGINE_DIR).
// Relative addresses, so the folder can be served from any path; sw.js keeps
// every file of the build for offline use, named with this build's list.
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { defineConfig } from 'vite';

const engineDir = process.env.ORVEK_ENGINE_DIR;

function filesUnder(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) =>
    entry.isDirectory() ? filesUnder(join(dir, entry.name)) : [join(dir, entry.name)]);
}

function offlineCache() {
  return {
    name: 'orvek-offline-cache',
    generateBundle(_, bundle) {
      const files = Object.keys(bundle);
      if (engineDir) files.push(...filesUnder(engineDir).map((f) => relative(engineDir, f)));
      const hash = createHash('sha256');
      for (const name of files.sort()) {
        const item = bundle[name];
        hash.update(name);
        if (item) hash.update(item.type === 'chunk' ? item.code : item.source);
        else hash.update(readFileSync(join(engineDir, name)));
      }
      const template = readFileSync(new URL('./src/sw.js', import.meta.url), 'utf8');
      const source = template
        .replace('__VERSION__', hash.digest('hex').slice(0, 16))
        .replace('__FILES__', JSON.stringify(['./', ...files.map((f) => './' + f.split('\\').join('/'))]));
      this.emitFile({ type: 'asset', fileName: 'sw.js', source });
    },
  };
}

export default defineConfig({
  base: './',
  publicDir: engineDir || false,
  build: { outDir: process.env.ORVEK_WEB_DIR || '../build/web', emptyOutDir: true, target: 'es2022', chunkSizeWarningLimit: 2000 },
  plugins: [offlineCache()],
});
