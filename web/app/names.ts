// Names are ordered by Chinese collation (pinyin order for Han characters).

const collator = new Intl.Collator('zh-CN', { sensitivity: 'base', numeric: true });

export function compareNames(a: string, b: string): number {
  return collator.compare(a, b);
}

/** A copy ordered by name; equal names keep their order. */
export function sortByName<T extends { name: string }>(items: readonly T[]): T[] {
  return [...items].sort((a, b) => compareNames(a.name, b.name));
}
