// A process's resident memory by kind of mapping, from /proc/<pid>/smaps: which
// of the web process's heaps a climb across rounds lies in (the C heaps of the
// main thread and of the others, WebKit's own allocator, compiled code, files
// mapped), read from the kernel, not from the program.
import { readFileSync } from 'node:fs';

const MIB = 1024 * 1024;
// glibc reserves each thread arena's heap on a boundary of its largest size
const ARENA_HEAP_BYTES = 64 * MIB;

/** The kind a mapping's resident pages count towards. */
function kindOf({ name, perms, start, bytes, flags }) {
  if (name === '[heap]') return 'C heap, main thread';
  if (name.startsWith('/')) return 'files (libraries, fonts)';
  if (name.startsWith('[')) return 'stacks and kernel';
  if (perms.includes('x')) return 'compiled code';
  // glibc's thread arenas and WebKit's allocator both reserve without swap backing
  if (flags.includes('nr')) return start % ARENA_HEAP_BYTES === 0 ? 'C heaps, other threads' : "WebKit's allocator";
  return bytes >= MIB ? 'other anonymous, 1 MiB and up' : 'other anonymous, under 1 MiB';
}

/** Resident MiB by kind for the process `pid`. */
export function residentByKind(pid) {
  const kinds = {};
  let mapping;
  const count = () => {
    if (!mapping) return;
    const kind = kindOf(mapping);
    kinds[kind] = (kinds[kind] ?? 0) + mapping.rssKb / 1024;
  };
  for (const line of readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
    const head = line.match(/^([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ \d+\s*(.*)$/);
    if (head) {
      count();
      const start = parseInt(head[1], 16);
      mapping = { name: head[4].trim(), perms: head[3], start, bytes: parseInt(head[2], 16) - start, flags: [], rssKb: 0 };
      continue;
    }
    const rss = line.match(/^Rss:\s+(\d+) kB/);
    if (rss) mapping.rssKb = Number(rss[1]);
    else if (line.startsWith('VmFlags:')) mapping.flags = line.slice(8).trim().split(/\s+/);
  }
  count();
  return kinds;
}

/** Adds up the kinds of several processes. */
export function addKinds(all) {
  const sum = {};
  for (const kinds of all) for (const [kind, mb] of Object.entries(kinds)) sum[kind] = (sum[kind] ?? 0) + mb;
  return sum;
}

/** A change in MiB with its sign, to one decimal. */
export const signedMb = (mb) => `${mb >= 0 ? '+' : ''}${mb.toFixed(1)}`;

/** Lines of a table: each kind's MiB in `before` and `after`, and the change, largest change first. */
export function kindChangeLines(before, after) {
  const kinds = [...new Set([...Object.keys(before), ...Object.keys(after)])];
  const change = (kind) => (after[kind] ?? 0) - (before[kind] ?? 0);
  return kinds
    .sort((a, b) => Math.abs(change(b)) - Math.abs(change(a)))
    .map((kind) => `    ${kind.padEnd(40)} ${(before[kind] ?? 0).toFixed(1).padStart(7)} ${(after[kind] ?? 0).toFixed(1).padStart(7)}  ${signedMb(change(kind))} MiB`);
}
