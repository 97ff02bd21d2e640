// Public surface of the beat assessment and its report. The two pages are
// default exports of their own modules so the root can load them on demand.
export {
  ASSESSMENT_BEAT_MS, ASSESSMENT_TIMELINE_MS, assessmentProtocol, assessmentProtocolVersion, assessmentTargetTimes,
  isAdmissibleTap, isProtocolIntact, isTapTimingTrusted,
  type AssessmentInputMode, type AssessmentStatus, type AssessmentTap, type RhythmAssessmentData,
} from './assessmentProtocol';
export { assessmentTrial, largestRemainderPercents, scoreAssessment, type AssessmentScore } from './assessmentScoring';
export {
  INVALID_START_MESSAGE, buildAssessmentRecord, isValidAssessmentRecord, type AssessmentRecord,
} from './assessmentRecord';
export {
  ageAtAssessment, ageBand, classifyRhythmProfile, lifeImpactItems,
  type AgeBand, type LifeGroup, type RhythmProfile, type RhythmType,
} from './rhythmProfile';
export type { RhythmAssessmentProps } from './RhythmAssessment';
export type { RhythmAssessmentReportProps } from './RhythmAssessmentReport';
