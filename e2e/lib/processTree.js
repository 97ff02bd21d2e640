// Reads the process table from /proc: a process's descendants and the names
// of its threads, for checks on the program's web processes.
import { readdirSync, readFileSync } from 'node:fs';

function readStat(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    // the name is in parentheses and may itself hold spaces or parentheses
    const close = stat.lastIndexOf(')');
    const fields = stat.slice(close + 2).split(' ');
    return { pid: Number(pid), name: stat.slice(stat.indexOf('(') + 1, close), ppid: Number(fields[1]), state: fields[0] };
  } catch {
    return null; // gone meanwhile
  }
}

/** Every living process below `root`, as { pid, name, ppid }. */
export function descendants(root) {
  const all = readdirSync('/proc')
    .filter((entry) => /^\d+$/.test(entry))
    .map(readStat)
    .filter((process) => process && process.state !== 'Z');
  const found = [];
  const parents = new Set([root]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const process of all) {
      if (parents.has(process.ppid) && !parents.has(process.pid)) {
        parents.add(process.pid);
        found.push(process);
        grew = true;
      }
    }
  }
  return found;
}

/** The program's web processes below `root` (their names are cut to 15 characters). */
export function webProcesses(root) {
  return descendants(root).filter((process) => process.name === 'WebKitWebProces');
}

/** The names of `pid`'s threads. */
export function threadNames(pid) {
  try {
    return readdirSync(`/proc/${pid}/task`).map((task) => readFileSync(`/proc/${pid}/task/${task}/comm`, 'utf8').trim());
  } catch {
    return [];
  }
}
