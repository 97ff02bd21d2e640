// A build of the program that trusts a test update key, and packages signed
// with that key. The key is made with Debian's minisign the first time and
// kept beside the build (build-update-test/), which later runs reuse; only
// the program target is built. Its front end is web/ built again with a
// loopback service address and a record-upload token (TEST_SERVICE), so the
// upload test can use the same program.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, statSync } from 'node:fs';
import { chmod, mkdir, writeFile } from 'node:fs/promises';
import { cpus } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = resolve(fileURLToPath(new URL('../..', import.meta.url)));
export const UPDATE_BUILD_DIR = process.env.TEMPOVIA_UPDATE_BUILD_DIR ?? join(ROOT, 'build-update-test');

/** The service the test build's front end talks to: a fixed loopback port, since it is compiled in. */
export const TEST_SERVICE = {
  port: 47613,
  get url() {
    return `http://127.0.0.1:${this.port}`;
  },
  uploadToken: 'desktop-test-upload-token-5c1e',
};

function run(command, args, options = {}) {
  const result = spawnSync(command, args, { encoding: 'utf8', ...options });
  if (result.error) throw result.error;
  if (result.status !== 0) {
    throw new Error(`${command} ${args.join(' ')} failed (${result.status}):\n${result.stdout}\n${result.stderr}`);
  }
  return result.stdout;
}

/** The test key pair, made once per build folder (no password). */
function testKey() {
  const dir = join(UPDATE_BUILD_DIR, 'update-key');
  const pub = join(dir, 'update.pub');
  const secret = join(dir, 'update.key');
  if (!existsSync(pub) || !existsSync(secret)) {
    mkdirSync(dir, { recursive: true });
    run('minisign', ['-G', '-W', '-f', '-p', pub, '-s', secret]);
  }
  return { pub, secret };
}

/**
 * web/ built with TEST_SERVICE compiled in, again whenever the main build
 * has rebuilt web/dist since.
 */
function testFrontEnd() {
  const dist = join(UPDATE_BUILD_DIR, 'web-dist');
  const index = join(dist, 'index.html');
  const mainIndex = join(ROOT, 'web', 'dist', 'index.html');
  if (existsSync(index) && statSync(index).mtimeMs >= statSync(mainIndex).mtimeMs) return dist;
  run('nice', ['-n', '19', 'npx', 'vite', 'build', '--logLevel', 'warn', '--outDir', dist, '--emptyOutDir'], {
    cwd: join(ROOT, 'web'),
    env: {
      ...process.env,
      TEMPOVIA_UPDATE_BASE_URL: TEST_SERVICE.url,
      TEMPOVIA_RECORD_UPLOAD_TOKEN: TEST_SERVICE.uploadToken,
    },
  });
  return dist;
}

/**
 * Configures and builds the program with the test key compiled in; quick
 * when the folder already holds an up-to-date build.
 */
export function ensureUpdateBuild() {
  if (!existsSync(join(ROOT, 'web', 'dist', 'index.html'))) {
    throw new Error('web/dist is missing: build the program once (cmake --build build) first');
  }
  const key = testKey();
  const pubkey = readFileSync(key.pub).toString('base64');
  const webDist = testFrontEnd();
  run('cmake', [
    '-S', ROOT, '-B', UPDATE_BUILD_DIR,
    '-DCMAKE_BUILD_TYPE=Release',
    '-DTEMPOVIA_BUILD_WEB=OFF',
    `-DTEMPOVIA_WEB_DIST=${webDist}`,
    '-DTEMPOVIA_BUILD_TESTS=OFF',
    `-DTEMPOVIA_UPDATER_PUBKEY=${pubkey}`,
  ]);
  // at the lowest priority: desktop tests beside it play rounds in real time
  run('nice', ['-n', '19', 'cmake', '--build', UPDATE_BUILD_DIR, '-j', String(cpus().length), '--target', 'tempovia']);
  return { binary: join(UPDATE_BUILD_DIR, 'tempovia'), secretKey: key.secret };
}

/**
 * Writes `<dir>/tempovia-<version>.tar.gz` holding `tempovia` (the given
 * program: a shell script's text, or a real build's bytes) at its top, signed
 * for `version`; answers the package's path, its bytes and the manifest's
 * Base64 signature.
 */
export async function signedPackage(dir, version, programContent, secretKey) {
  const content = join(dir, `content-${version}`);
  await mkdir(content, { recursive: true });
  const program = join(content, 'tempovia');
  await writeFile(program, programContent);
  await chmod(program, 0o755);
  const path = join(dir, `tempovia-${version}.tar.gz`);
  run('tar', ['-C', content, '-czf', path, '.']);
  run('minisign', ['-S', '-s', secretKey, '-m', path, '-x', `${path}.minisig`, '-t', `version:${version}`]);
  return {
    path,
    bytes: readFileSync(path),
    signature: readFileSync(`${path}.minisig`).toString('base64'),
  };
}
