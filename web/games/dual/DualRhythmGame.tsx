// The two-hand round: its own audio clock and drum notes, taps from the
// buttons, keys, pedals, wireless button and the two wrist sensors graded
// against each hand's notes, and the trials handed back once at the end.
import { useCallback, useEffect, useRef, useState, type KeyboardEvent } from 'react';
import type { DualGameProps } from './dualGameProps';
import { createAudioContext } from '../../engine/audioContexts';
import { BeatLoop, SoundCursor, pageFrames } from '../../engine/beatLoop';
import { loadKeyBindings, loadPedalBindings, type Hand } from '../../engine/keyBindings';
import type { MotionTap } from '../../engine/motionTypes';
import { heardBeatAt, noteBeatSound, noteOtherSound } from '../../engine/heardSounds';
import { UnheardTaps } from '../../engine/unheardTaps';
import { drumVoiceWave, scheduleDrumVoice, voiceCutAt } from '../../engine/rhythmAudio';
import { leadInGain } from '../../engine/rhythmLeadIn';
import { compensateTapTime } from '../../engine/tapTime';
import { screenTapHandlers } from '../../engine/screenTap';
import { useKeyboardTapInput } from '../../engine/useKeyboardTapInput';
import type { DualGuideStage, DualRhythmConfig } from './dualRhythmConfig';
import { isDualCycleStart } from './dualPattern';
import { DualRound, LEAD_IN_KICKS, dualRoundShape, type DualRoundTrial } from './dualRound';
import { DUAL_AUDIO_ALERT, DUAL_CLOCK_ALERT, DualGameScreen } from './DualGameScreen';
import { handSensorTapsLive, useHandSensorTaps } from './useHandSensorTaps';
import './DualRhythmGame.css';

export { RhythmHandIcon } from './RhythmHandIcon';

export interface DualRhythmGameProps extends DualGameProps {
  /** Set only by the guided game. */
  guideStage?: DualGuideStage;
  guideRound?: number;
}

const LEAD_IN_BEATS = 4;
const TAP_SOUND_LEAD_S = 0.005;
const TAP_SOUND_SHARE = 0.65;

interface DualClock {
  context: AudioContext | null;
  /** Audio time of the first beat; 0 while not started. */
  firstBeat: number;
  loop: BeatLoop | null;
  closed: boolean;
  /** The clock stood: nothing is graded any more. */
  stopped: boolean;
}

const voiceOf = (config: DualRhythmConfig, hand: Hand) => (hand === 'left' ? config.leftVoice : config.rightVoice);

/** Space or Enter that repeats or comes with a modifier must not press a focused button. */
export function blocksButtonActivation(event: Pick<KeyboardEvent, 'key' | 'repeat' | 'ctrlKey' | 'metaKey' | 'altKey'>): boolean {
  return (event.key === ' ' || event.key === 'Enter') && (event.repeat || event.ctrlKey || event.metaKey || event.altKey);
}

export default function DualRhythmGame(props: DualRhythmGameProps) {
  const { startLevel, bpm, durationSeconds, effectsVolume, config, guideStage, guideRound } = props;
  const unlimited = dualRoundShape({ config, bpm, startLevel, durationSeconds, guideStage }).unlimited;
  const setup = { config, bpm, startLevel, durationSeconds, guideStage, guideRound };
  const setupRef = useRef(setup);
  setupRef.current = setup;
  const latest = useRef(props);
  latest.current = props;

  const [round, setRound] = useState(() => new DualRound(setup));
  const roundRef = useRef(round);
  const [position, setPosition] = useState(-LEAD_IN_BEATS);
  const [, setVersion] = useState(0);
  const [alert, setAlert] = useState('');
  const [bindings] = useState(() => ({ keys: loadKeyBindings(), pedals: loadPedalBindings() }));
  const clockRef = useRef<DualClock>({ context: null, firstBeat: 0, loop: null, closed: true, stopped: false });
  const startedAtRef = useRef(new Date().toISOString());
  // hits that came before their note was heard, measured again once it is
  const unheardRef = useRef(new UnheardTaps());

  const finishDualRound = useCallback(() => {
    const current = roundRef.current;
    if (!current.finish()) return;
    clockRef.current.loop?.stop();
    setVersion((v) => v + 1);
    latest.current.finish([...current.trials], startedAtRef.current);
  }, []);

  // runDualClock: a fresh round on its own audio context whenever the rhythm, tempo or volume changes.
  useEffect(() => {
    const current = new DualRound(setupRef.current);
    roundRef.current = current;
    setRound(current);
    setPosition(-LEAD_IN_BEATS);
    setAlert('');
    const { beatSeconds } = current.shape;
    const context = createAudioContext();
    const clock: DualClock = { context, firstBeat: 0, loop: null, closed: false, stopped: false };
    clockRef.current = clock;
    const unheard = new UnheardTaps();
    unheardRef.current = unheard;
    if (!context) {
      setAlert(DUAL_AUDIO_ALERT);
      return () => {
        clock.closed = true;
      };
    }
    const sounds = new SoundCursor((i) => current.sound(i, clock.firstBeat)?.time, -LEAD_IN_KICKS);
    const loop = new BeatLoop(pageFrames, {
      sounds: (window) => sounds.take(window).map((i) => {
        const { time, target } = current.sound(i, clock.firstBeat) as NonNullable<ReturnType<DualRound['sound']>>;
        const [voice, volume, accent] = target
          ? [voiceOf(setupRef.current.config, target.hand), effectsVolume, isDualCycleStart(target)]
          : ['kick', effectsVolume * leadInGain, true];
        noteBeatSound(context, time, drumVoiceWave(context, voice, time, volume, accent), voiceCutAt(context, time));
        const nodes = scheduleDrumVoice(context, voice, time, context.destination, volume, accent);
        return { time, nodes };
      }),
      frame: ({ now, clock: mapping, judgedTo }) => {
        if (clock.closed || current.finished || !mapping) return;
        const at = (mapping.toAudio(now) - clock.firstBeat) / beatSeconds;
        current.grow(at);
        // Misses only as far as every tap has surely arrived: queued taps keep their notes.
        current.collectMisses(mapping.toAudio(judgedTo), clock.firstBeat, mapping.toPage);
        for (const { key, tapAt, heardAt } of unheard.settle((s) => heardBeatAt(context, s), now)) {
          current.measureAgain(key, tapAt, heardAt);
        }
        setPosition(at);
        if (current.isComplete(at)) finishDualRound();
      },
      // The game has no pause: a clock that stands or stops ends its grading.
      stall: () => {
        clock.stopped = true;
        loop.stop();
        setAlert(DUAL_CLOCK_ALERT);
      },
    }, { clock: 'audio', wristLive: handSensorTapsLive() });
    clock.loop = loop;

    const start = async () => {
      try {
        await context.resume();
      } catch {
        if (!clock.closed) setAlert(DUAL_AUDIO_ALERT);
        return;
      }
      if (clock.closed) return;
      if (context.state !== 'running') {
        setAlert(DUAL_AUDIO_ALERT);
        return;
      }
      clock.firstBeat = context.currentTime + LEAD_IN_BEATS * beatSeconds;
      startedAtRef.current = new Date().toISOString();
      loop.start(context);
    };
    void start();

    return () => {
      clock.closed = true;
      loop.dispose();
      clock.firstBeat = 0;
      clock.context = null;
      context.close().catch(() => undefined);
    };
    // The round restarts for a new rhythm, tempo, volume or length, not for new callbacks.
  }, [config, effectsVolume, bpm, unlimited, startLevel, durationSeconds, guideStage, guideRound, finishDualRound]);

  const handleDualTap = useCallback((hand: Hand, time?: number, motion?: MotionTap) => {
    const clock = clockRef.current;
    const current = roundRef.current;
    const { context, firstBeat, loop } = clock;
    loop?.noteTap(motion ? 'wrist' : 'screen', motion?.latencyMs);
    if (!context || !loop || !firstBeat || clock.stopped || current.finished || !current.isActive(hand)) return;
    const tapTime = time ?? compensateTapTime(performance.now(), 'screen');
    const { beatSeconds } = current.shape;
    // One reading for the tap's position and its beats' page times, so they cannot disagree.
    const mapping = loop.readClock();
    if (!mapping) return;
    const position = (mapping.toAudio(tapTime) - firstBeat) / beatSeconds;
    const cfg = setupRef.current.config;
    if (cfg.tapSoundEnabled) {
      const when = context.currentTime + TAP_SOUND_LEAD_S;
      noteOtherSound(context, when);
      loop.track(when, scheduleDrumVoice(context, voiceOf(cfg, hand), when, context.destination, latest.current.effectsVolume * TAP_SOUND_SHARE));
    }
    const audioOfBeat = (beat: number) => firstBeat + beat * beatSeconds;
    let asked: number | null = null;
    const outcome = current.tap({
      hand,
      time: tapTime,
      position,
      pageTimeOfBeat: (beat) => mapping.toPage(audioOfBeat(beat)),
      heardTimeOfBeat: (beat) => {
        asked = beat;
        return heardBeatAt(context, audioOfBeat(beat));
      },
      motion,
    });
    const trial = current.trials[current.trials.length - 1];
    if (outcome === 'hit' && asked !== null && heardBeatAt(context, audioOfBeat(asked)) === null) {
      unheardRef.current.add(trial.id, audioOfBeat(asked), tapTime, trial.expectedAtMs);
    }
    if (outcome !== 'ignored') setVersion((v) => v + 1);
  }, []);

  useKeyboardTapInput({ mode: 'dual', eventTiming: true, onTap: (hand, time) => handleDualTap(hand, time) });
  useHandSensorTaps((hand, time, tap) => handleDualTap(hand, time, tap));

  const exit = () => {
    if (guideStage !== undefined || unlimited) finishDualRound();
    else latest.current.cancel();
  };

  return (
    <div
      className={`dual-game${guideStage ? ' guided' : ''}`}
      data-stage={guideStage ?? 'free'}
      onKeyDown={(event) => {
        if (blocksButtonActivation(event)) event.preventDefault();
      }}
    >
      <DualGameScreen
        round={round}
        position={position}
        config={config}
        guideStage={guideStage}
        alert={alert}
        keys={bindings.keys}
        pedals={bindings.pedals}
        onExit={exit}
        tapHandlers={(hand) => screenTapHandlers((time) => handleDualTap(hand, time))}
      />
    </div>
  );
}

export type { DualRoundTrial };
