// Public surface of the colour-cue game for the main interface.
export { RhythmColorGame, type RhythmColorGameProps } from './RhythmColorGame';
export { ColorSettingsPanel, type ColorSettingsPanelProps } from './ColorSettingsPanel';
export { ColorMonster } from './ColorMonster';
export { prepareFurCanvases, getFurCanvas } from './furCanvas';
export {
  colorAlternatesRules, colorById, colorDifficultyOptions, colorDifficultyPreset, colorLevels, colorPalette, colorTaskOf,
  colorTasks, defaultColorSettings, normalizeColorSettings,
  type ColorSettings, type ColorTask, type NormalColorSettings, type PaletteColor,
} from './colorModel';
export { COLOR_SETTINGS_KEY, loadColorSettings, saveColorSettings } from './colorSettingsStorage';
export { validateColorSettings } from './colorValidation';
export { colorGoal, colorSummary, type ColorGoal, type ColorSummary } from './colorSummary';
export { ColorSession, type ColorCue, type ColorTrial } from './colorSession';
export { mulberry32 } from './colorRandom';
