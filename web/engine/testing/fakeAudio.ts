// A recording stand-in for Web Audio: every node, connection and parameter
// event is kept for inspection, and the clock moves only when a test says so.
// Plain TypeScript so benchmarks can use it outside a test runner.

export interface ParamEvent {
  kind: 'set' | 'exp' | 'linear';
  value: number;
  time: number;
}

export class FakeParam {
  events: ParamEvent[] = [];
  constructor(public value = 0) {}

  private record(kind: ParamEvent['kind'], value: number, time: number): this {
    // Web Audio refuses these with a TypeError or RangeError.
    if (!Number.isFinite(value) || !Number.isFinite(time)) throw new TypeError('non-finite audio parameter');
    if (kind === 'exp' && value <= 0) throw new RangeError('exponential ramp to a non-positive value');
    this.events.push({ kind, value, time });
    return this;
  }

  setValueAtTime(value: number, time: number) { return this.record('set', value, time); }
  exponentialRampToValueAtTime(value: number, time: number) { return this.record('exp', value, time); }
  linearRampToValueAtTime(value: number, time: number) { return this.record('linear', value, time); }

  /** Largest value the parameter's envelope reaches. */
  get peak(): number {
    return Math.max(...this.events.map((e) => e.value));
  }
}

export class FakeNode {
  connections: FakeNode[] = [];
  constructor(public readonly context: FakeAudioContext, public readonly kind: string) {}
  connect<T extends FakeNode>(node: T): T {
    this.connections.push(node);
    return node;
  }
  disconnect(): void {
    this.connections = [];
  }
}

export class FakeSource extends FakeNode {
  startTime: number | null = null;
  stopTime: number | null = null;
  stopCalls = 0;
  onended: (() => void) | null = null;
  start(time = 0) {
    if (this.startTime !== null) throw new Error('InvalidStateError: already started');
    this.startTime = time;
  }
  stop(time?: number) {
    this.stopCalls += 1;
    if (this.startTime === null) throw new Error('InvalidStateError: not started');
    if (time !== undefined) this.stopTime = time;
  }
  /** Nodes downstream, following the first connection of each. */
  chain(): FakeNode[] {
    const nodes: FakeNode[] = [];
    let node: FakeNode | undefined = this.connections[0];
    while (node) {
      nodes.push(node);
      node = node.connections[0];
    }
    return nodes;
  }
  get gainNode(): FakeGain | undefined {
    return this.chain().find((n): n is FakeGain => n instanceof FakeGain);
  }
}

export class FakeOscillator extends FakeSource {
  type: OscillatorType = 'sine';
  frequency = new FakeParam(440);
  constructor(context: FakeAudioContext) { super(context, 'oscillator'); }
}

export class FakeBuffer {
  private readonly data: Float32Array;
  constructor(readonly numberOfChannels: number, readonly length: number, readonly sampleRate: number) {
    this.data = new Float32Array(length);
  }
  get duration() { return this.length / this.sampleRate; }
  getChannelData(_channel: number) { return this.data; }
}

export class FakeBufferSource extends FakeSource {
  buffer: FakeBuffer | null = null;
  constructor(context: FakeAudioContext) { super(context, 'buffer'); }
}

export class FakeGain extends FakeNode {
  gain = new FakeParam(1);
  constructor(context: FakeAudioContext) { super(context, 'gain'); }
}

export class FakeFilter extends FakeNode {
  type: BiquadFilterType = 'lowpass';
  frequency = new FakeParam(350);
  Q = new FakeParam(1);
  constructor(context: FakeAudioContext) { super(context, 'filter'); }
}

export type Outcome = 'ok' | 'fail' | 'hang';

export interface FakeAudioOptions {
  /** Page-clock source for output timestamps. */
  now?: () => number;
}

export class FakeAudioContext {
  static instances: FakeAudioContext[] = [];
  static nextResume: Outcome[] = [];
  /** Page-clock source used for output timestamps. */
  static now: () => number = () => 0;
  /** When true, new contexts report a usable output timestamp. */
  static withOutputTimestamp = false;
  /** Throws from the constructor when true. */
  static failCreate = false;
  /** false keeps no list of created sources (long benchmarks). */
  static recordSources = true;

  currentTime = 0;
  private stateNow: AudioContextState = 'suspended';
  private readonly stateListeners = new Set<(event: Event) => void>();
  onstatechange: ((event: Event) => void) | null = null;
  sampleRate = 48000;
  baseLatency = 0;
  outputLatency = 0;
  readonly destination: FakeNode;
  readonly sources: FakeSource[] = [];
  readonly options: unknown;
  resumeOutcome: Outcome = 'ok';
  suspendOutcome: Outcome = 'ok';
  resumeCalls = 0;
  suspendCalls = 0;
  closed = false;
  /** Page time at which currentTime was last heard, for output timestamps. */
  stampPerformanceTime: number | null = null;
  stampContextTime = 0;
  useOutputTimestamp: boolean;

  constructor(options?: unknown) {
    if (FakeAudioContext.failCreate) throw new Error('NotSupportedError');
    this.options = options;
    this.destination = new FakeNode(this, 'destination');
    this.useOutputTimestamp = FakeAudioContext.withOutputTimestamp;
    const planned = FakeAudioContext.nextResume.shift();
    if (planned) this.resumeOutcome = planned;
    FakeAudioContext.instances.push(this);
  }

  static reset(): void {
    FakeAudioContext.instances = [];
    FakeAudioContext.nextResume = [];
    FakeAudioContext.withOutputTimestamp = false;
    FakeAudioContext.failCreate = false;
    FakeAudioContext.recordSources = true;
    FakeAudioContext.now = () => 0;
  }

  /** The context's state; a change is told to its `statechange` listeners, as Web Audio does. */
  get state(): AudioContextState {
    return this.stateNow;
  }

  set state(next: AudioContextState) {
    if (next === this.stateNow) return;
    this.stateNow = next;
    const event = new Event('statechange');
    this.onstatechange?.(event);
    for (const listener of [...this.stateListeners]) listener(event);
  }

  addEventListener(type: string, listener: (event: Event) => void): void {
    if (type === 'statechange') this.stateListeners.add(listener);
  }

  removeEventListener(type: string, listener: (event: Event) => void): void {
    if (type === 'statechange') this.stateListeners.delete(listener);
  }

  /** The system stops the context by itself (another app takes the device, the device goes away). */
  stopBySystem(state: AudioContextState | 'interrupted' = 'suspended'): void {
    this.state = state as AudioContextState;
  }

  static get last(): FakeAudioContext {
    return FakeAudioContext.instances[FakeAudioContext.instances.length - 1];
  }

  private settle(outcome: Outcome, onOk: () => void): Promise<void> {
    if (outcome === 'hang') return new Promise(() => undefined);
    if (outcome === 'fail') return Promise.reject(new Error('InvalidStateError'));
    onOk();
    return Promise.resolve();
  }

  resume(): Promise<void> {
    this.resumeCalls += 1;
    return this.settle(this.resumeOutcome, () => {
      if (!this.closed) this.state = 'running';
    });
  }

  suspend(): Promise<void> {
    this.suspendCalls += 1;
    return this.settle(this.suspendOutcome, () => {
      if (!this.closed) this.state = 'suspended';
    });
  }

  close(): Promise<void> {
    this.closed = true;
    this.state = 'closed';
    return Promise.resolve();
  }

  /** Moves the audio clock while running. */
  advance(seconds: number): void {
    if (this.state === 'running') this.currentTime += seconds;
  }

  getOutputTimestamp(): Partial<AudioTimestamp> {
    if (!this.useOutputTimestamp) return {};
    return { contextTime: this.stampContextTime, performanceTime: this.stampPerformanceTime ?? 0 };
  }

  private track<T extends FakeSource>(node: T): T {
    if (FakeAudioContext.recordSources) this.sources.push(node);
    return node;
  }

  createOscillator() { return this.track(new FakeOscillator(this)); }
  createBufferSource() { return this.track(new FakeBufferSource(this)); }
  createGain() { return new FakeGain(this); }
  createBiquadFilter() { return new FakeFilter(this); }
  createBuffer(channels: number, length: number, sampleRate: number) {
    if (!(length >= 1)) throw new RangeError('buffer length');
    return new FakeBuffer(channels, length, sampleRate);
  }

  oscillators(): FakeOscillator[] {
    return this.sources.filter((s): s is FakeOscillator => s instanceof FakeOscillator);
  }
}

/** The fake as the page's AudioContext type, for code under test. */
export function asAudioContext(context: FakeAudioContext): AudioContext {
  return context as unknown as AudioContext;
}
