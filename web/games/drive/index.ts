// Public surface of the rhythm drive game for the main interface.
export { RhythmDriveGame, type DriveRunStats, type RhythmDriveGameProps } from './RhythmDriveGame';
export { DriveScene, type DriveSceneProps } from './DriveScene';
export {
  defaultDriveSettings, driveChangeLineLeadMs, driveDifficultyLabels, driveIsRapidChallenge, driveLevelAt, driveModes,
  drivePreset, driveProgress, driveTaskTitle, driveTasks, driveTimeAtProgress, driveTravelMs, driveUsesRamp,
  normalizeDriveSettings, type DriveMode, type DriveSettings, type DriveTask,
} from './driveSettings';
export { DRIVE_SETTINGS_KEY, loadDriveSettings, saveDriveSettings } from './driveSettingsStorage';
export { driveRequiredLane, generateDriveRoute, xorshift32, type DriveTarget } from './driveRoute';
export {
  DriveSession, driveLaneOk, driveTapLane, emptyDriveSnapshot, type DriveAction, type DriveCueRecord, type DriveSnapshot,
  type DriveTrial,
} from './driveSession';
export { driveGoal, driveSummary, type DriveGoal, type DriveSummary } from './driveSummary';
