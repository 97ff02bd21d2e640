// Drops a wrist tap whose peak time was already seen among the last 64 accepted.

export const PEAK_MEMORY = 64;

export class PeakDeduplicator {
  seen = new Set<number>();
  order: number[] = [];

  accept(value: unknown): boolean {
    if (typeof value !== 'number' || !Number.isFinite(value) || value < 0) return false;
    if (this.seen.has(value)) return false;
    this.seen.add(value);
    this.order.push(value);
    if (this.order.length > PEAK_MEMORY) {
      const oldest = this.order.shift() as number;
      this.seen.delete(oldest);
    }
    return true;
  }

  reset(): void {
    this.seen.clear();
    this.order = [];
  }
}
