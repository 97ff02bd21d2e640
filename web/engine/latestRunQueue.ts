// Runs one request at a time. A request made while one runs waits, replacing
// any request already waiting; the running one is then superseded and its
// outcome must be dropped (its isCurrent() turns false).

export type QueuedRun<T> = (request: T, isCurrent: () => boolean) => Promise<void>;

export class LatestRunQueue<T> {
  private running = false;
  private waiting: { request: T } | null = null;
  private generation = 0;
  private disposed = false;

  constructor(private readonly run: QueuedRun<T>) {}

  request(request: T): void {
    if (this.disposed) return;
    this.generation += 1;
    if (this.running) {
      this.waiting = { request };
      return;
    }
    void this.start(request);
  }

  get busy(): boolean {
    return this.running;
  }

  dispose(): void {
    this.disposed = true;
    this.waiting = null;
  }

  private async start(request: T): Promise<void> {
    this.running = true;
    const generation = this.generation;
    try {
      await this.run(request, () => !this.disposed && generation === this.generation);
    } catch {
      // the run reports its own failures
    } finally {
      this.running = false;
      const next = this.waiting;
      this.waiting = null;
      if (next && !this.disposed) void this.start(next.request);
    }
  }
}
