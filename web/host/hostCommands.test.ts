import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { hostCommands, hostEvents } from './hostCommands';

// The page's command and event lists against the host's sources: a name the
// host does not answer, or a host command the page lost track of, fails here
// rather than in the window.

const src = path.join(__dirname, '..', '..', 'src');
const read = (...parts: string[]) => readFileSync(path.join(src, ...parts), 'utf8');
const matches = (text: string, pattern: RegExp) => [...text.matchAll(pattern)].map((m) => m[1]);

function sourcesUnder(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) return sourcesUnder(full);
    return /\.(cpp|hpp)$/.test(entry.name) ? [readFileSync(full, 'utf8')] : [];
  });
}

const pageCommands = Object.keys(hostCommands);
const appCommands = pageCommands.filter((name) => !name.startsWith('plugin:'));
const pluginCommands = pageCommands
  .filter((name) => name.startsWith('plugin:'))
  .map((name) => {
    const [plugin, command] = name.slice('plugin:'.length).split('|');
    return { name, plugin, command };
  });

// Host commands the page never calls: the desktop tests, the benchmarks and
// the microphone calibration tools use them.
const HOST_ONLY = [
  'audio_clock_now',
  'has_audio_input',
  'audio_output_latency_ms',
  'start_mic_capture',
  'stop_mic_capture',
  'write_calibration_debug',
  'default_audio_output_name',
  'open_microphone_settings',
  'save_neck_raw_session',
  'read_neck_raw_sessions',
  'restore_neck_raw_sessions',
];

describe("the host's command table", () => {
  const table = matches(read('app', 'dispatch.cpp'), /CommandEntry\{"([^"]+)"/g);

  it('is read from the source', () => {
    expect(table.length).toBeGreaterThan(appCommands.length);
  });

  it.each(appCommands)('answers %s', (name) => {
    expect(table).toContain(name);
  });

  it('has no command the page neither lists nor names as host-only', () => {
    expect(table.filter((name) => !appCommands.includes(name) && !HOST_ONLY.includes(name))).toEqual([]);
  });

  it('still has every host-only command, and the page calls none of them', () => {
    expect(HOST_ONLY.filter((name) => !table.includes(name) || appCommands.includes(name))).toEqual([]);
  });
});

describe("the shell's plugins", () => {
  const acl = read('shell', 'acl.cpp');
  const routes = read('shell', 'plugins.cpp');
  const shellSources = readdirSync(path.join(src, 'shell'))
    .filter((file) => file.endsWith('.cpp'))
    .map((file) => read('shell', file));

  it.each(pluginCommands)('grant and answer $name', ({ plugin, command }) => {
    const grant = acl.match(new RegExp(`\\{"${plugin}",\\s*\\{([^}]*)\\}`));
    expect(grant && matches(grant[1], /"([^"]+)"/g)).toContain(command);
    expect(routes).toMatch(new RegExp(`\\{"${plugin}", ${plugin}_command\\}`));
    const handler = shellSources.find((text) => text.includes(`void ${plugin}_command(std::string_view command`));
    expect(handler).toMatch(new RegExp(`command [!=]= "${command}"`));
  });
});

describe("the host's events", () => {
  const sources = sourcesUnder(src).join('\n');
  const emitted = new Set([
    ...matches(sources, /emit\("([^"]+)"/g),
    ...matches(sources, /k\w*Event = "([^"]+)"/g),
  ]);
  const heard = Object.keys(hostEvents);

  it.each(heard)('include %s', (event) => {
    expect([...emitted]).toContain(event);
  });

  it('are all heard by the page', () => {
    expect([...emitted].filter((event) => !heard.includes(event))).toEqual([]);
  });
});
