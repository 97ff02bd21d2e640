// Frame-loop cost and memory of the rhythm engine: a 10-minute open-ended round
// at 240 BPM on a fake clock (60 frames per second, a tap on every beat so the
// combo grows and every music layer plays). Reports per-frame median and p99
// against a baseline frame that only maps the clock, and heap growth against
// the retained trials themselves.
//
//   cd web && node --expose-gc node_modules/.bin/vite-node ../bench/engine-frame-loop.ts
import { perfToAudioTime } from '../web/engine/audioClock';
import { answeredTrial } from '../web/engine/engineTrials';
import { RhythmSession, initialPublished, type PublishedState } from '../web/engine/rhythmSession';
import { FakeAudioContext, asAudioContext } from '../web/engine/testing/fakeAudio';
import { FakeClock } from '../web/engine/testing/fakeClock';

const BPM = 240;
const MINUTES = 10;
const FRAME_MS = 1000 / 60;
const gc = (globalThis as { gc?: () => void }).gc;

function heapMb(): number {
  gc?.();
  gc?.();
  return process.memoryUsage().heapUsed / 2 ** 20;
}

function percentile(sorted: number[], p: number): number {
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
}

async function runEngine(): Promise<{ frames: Float64Array; trials: number; growthMb: number }> {
  const clock = new FakeClock();
  FakeAudioContext.reset();
  FakeAudioContext.recordSources = false;
  (globalThis as { localStorage?: unknown }).localStorage = undefined;
  let published: PublishedState = initialPublished(0);
  let step: (() => void) | null = null;
  const session = new RhythmSession(
    { bpm: BPM, durationSeconds: 0, soundMode: 'bright', musicVolume: 300 },
    {
      now: () => clock.now,
      requestFrame: (s) => {
        step = s;
        return 1;
      },
      cancelFrame: () => {
        step = null;
      },
      createContext: () => asAudioContext(new FakeAudioContext()),
      options: () => ({ startLevel: 2, finish: () => undefined }),
      publish: (patch) => {
        published = { ...published, ...patch };
      },
    },
    new Date().toISOString(),
  );
  await session.start(null);
  const beatMs = 60000 / BPM;
  const firstBeatAt = clock.now + (0.8 + 3 * beatMs / 1000) * 1000;
  let nextTap = 0;
  const totalFrames = Math.round((MINUTES * 60000 + 3800) / FRAME_MS);
  const frames = new Float64Array(totalFrames);
  let startHeap = 0;
  for (let i = 0; i < totalFrames; i += 1) {
    clock.advance(FRAME_MS);
    while (firstBeatAt + nextTap * beatMs + 7 <= clock.now) {
      session.tap(firstBeatAt + nextTap * beatMs + 7);
      nextTap += 1;
    }
    const frame = step as (() => void) | null;
    step = null;
    const t0 = performance.now();
    frame?.();
    frames[i] = performance.now() - t0;
    if (i === Math.round(60000 / FRAME_MS)) startHeap = heapMb();
  }
  const endHeap = heapMb();
  const trials = session.trials.length;
  session.teardown();
  void published;
  return { frames, trials, growthMb: endHeap - startHeap };
}

function runBaseline(frameCount: number): number[] {
  const clock = new FakeClock();
  const context = asAudioContext(new FakeAudioContext());
  const frames: number[] = [];
  let sink = 0;
  for (let i = 0; i < frameCount; i += 1) {
    clock.advance(FRAME_MS);
    const t0 = performance.now();
    sink += perfToAudioTime(context, clock.now, clock.now);
    frames.push(performance.now() - t0);
  }
  if (sink === -1) console.log(sink);
  return frames;
}

function trialsOnlyMb(count: number): number {
  const before = heapMb();
  const kept = Array.from({ length: count }, (_, i) =>
    answeredTrial(
      { kind: 'perfect', error: 7, absError: 7, index: i, combo: i, tapAt: 1000 + i * 250.5, expectedAt: 993 + i * 250.5 },
      110, true, undefined, new Date(Date.now() + i).toISOString(),
    ));
  const after = heapMb();
  if (kept.length < 0) console.log(kept);
  return after - before;
}

const { frames, trials, growthMb } = await runEngine();
const sorted = [...frames].sort((a, b) => a - b);
const base = runBaseline(frames.length).sort((a, b) => a - b);
// growth was measured from minute 1 on, so compare with the trials of the last nine minutes
const trialsMb = trialsOnlyMb(Math.round(trials * 0.9));

const fmt = (ms: number) => `${(ms * 1000).toFixed(1)} µs`;
console.log(`rhythm engine frame loop: ${MINUTES} min open-ended round at ${BPM} BPM, ${frames.length} frames, ${trials} trials`);
console.log(`  frame step   median ${fmt(percentile(sorted, 0.5))}  p99 ${fmt(percentile(sorted, 0.99))}  max ${fmt(sorted[sorted.length - 1])}`);
console.log(`  baseline     median ${fmt(percentile(base, 0.5))}  p99 ${fmt(percentile(base, 0.99))} (clock mapping only)`);
console.log(`  ratio        median ${(percentile(sorted, 0.5) / Math.max(1e-6, percentile(base, 0.5))).toFixed(1)}x  p99 ${(percentile(sorted, 0.99) / Math.max(1e-6, percentile(base, 0.99))).toFixed(1)}x`);
console.log(`  goal         p99 under 200 µs: ${percentile(sorted, 0.99) < 0.2 ? 'met' : 'NOT met'}`);
console.log(`  heap growth  ${growthMb.toFixed(2)} MB from minute 1 to the end; the trials alone take ${trialsMb.toFixed(2)} MB${gc ? '' : ' (run with --expose-gc for stable figures)'}`);
