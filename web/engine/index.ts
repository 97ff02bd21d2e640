// Public surface of the rhythm engine, sounds and tap inputs.
export { useRhythmEngine, pausedTotalMs } from './useRhythmEngine';
export type {
  EngineHit, ExtraTap, MissedBeat, RhythmEngineHandle, RhythmEngineOptions, RhythmTrial,
} from './engineTypes';
export {
  beatBallPercent, comboTier, compensateAudioTime, correctThresholdMs, countsForCombo, gradeTap, isHitGrade,
  perfectWindowMs, type ComboTier, type HitGrade,
} from './rhythmTiming';
export { isInLeadIn, leadInCountdown, leadInGain, leadInTimes } from './rhythmLeadIn';
export { audioToPerfTime, outputLatencySeconds, outputTimestamp, perfToAudioTime, readAudioClock } from './audioClock';
export { engineScreenTapHandlers, screenTapHandlers } from './screenTap';
export { ComboMilestone } from './ComboMilestone';
export {
  drumVoiceOptions, scheduleClick, scheduleDrumVoice, scheduleNoiseVoice, scheduleToneVoice, soundModeOptions,
  type DrumVoice, type SoundOption, type ToneVoice,
} from './rhythmAudio';
export {
  defaultAudioVolumes, loadAudioVolumes, loadSoundMode, normalizeAudioVolumes, normalizeVolume, saveAudioVolumes,
  saveSoundMode, volumeGain, type AudioVolumes, type SoundMode,
} from './audioVolumes';
export { previewDrumVoice, previewSoundMode } from './soundPreview';
export {
  loadMusicLayersEnabled, musicLayerLevel, noiseBuffer, saveMusicLayersEnabled, scheduleMusicLayer,
} from './musicLayers';
export { playComboChime } from './comboChime';
export {
  clearPedalBindings, defaultKeyBindings, defaultPedalBindings, isDefaultPedalBindings, loadKeyBindings,
  loadPedalBindings, loadWirelessButtonKey, saveKeyBindings, savePedalBindings, saveWirelessButtonKey,
  validateKeyBindings, validatePedalBindings, type Hand, type KeyBindings, type PedalBindings,
} from './keyBindings';
export { isPedalKey, isTapKey, isWirelessButtonKey, keyLabel, pedalKeyLabel } from './keyCodes';
export { BUTTON_LATENCY_MS, compensateTapTime, normalizeEventTimestamp, type TapKind } from './tapTime';
export { useKeyboardTapInput, type KeyboardTapOptions } from './useKeyboardTapInput';
export type { TapMode } from './keyTapTracker';
export { dispatchInputCaptureStart, inputCaptureStartEvent, type CapturePanel } from './inputCapture';
export { useWristTapInput, type WristTapOptions } from './useWristTapInput';
export { PeakDeduplicator } from './peakDeduplicator';
export { statusMatchesDevice, type TapMeta, type Transport } from './wristTap';
export type { BluetoothMotionDevice, BluetoothMotionStatus, MotionDeviceStatus, MotionTap } from './motionTypes';
export { batteryLabel, batteryPercentFromMillivolts, signalLabel } from './sensorLabels';
export {
  loadDualHandBindings, saveDualHandBindings, type DualHandBindings,
} from './dualRhythmDeviceBindings';
export { DualSensorPicker } from './DualSensorPicker';
export { BleWristPicker } from './BleWristPicker';
export { WirelessButtonSettings } from './WirelessButtonSettings';
export { RhythmPedalSettings } from './RhythmPedalSettings';
