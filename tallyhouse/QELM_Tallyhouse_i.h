// QELM_Tallyhouse_i: the record store servant. One bounded, newest-first
// history of DBKRecord values per record kind, each behind its own mutex.
//
// Threads: the ORB runs the operations on its dispatch threads, any number
// at once (README.md, "Threads"). The histories and their mutexes are made
// by the constructor and never added or removed, so they are looked up
// without a lock; a history's mutex is held only while shared pointers to
// its records are put in, looked up or taken out (and its sizes read or
// set). A record is never changed once stored: it is built before the
// mutex is taken, read by any number of callers at once, and freed (when an
// insert, Flush or a lower max size drops it) after the mutex is released,
// by whoever lets it go last.
//
// What a caller gets. GetLatestRecord, GetRecord and FetchLSHH answer a
// request that came over the wire (from another process, through
// _dispatch) with records whose arrays borrow the stored record's buffers
// (BorrowArrays.h): no value is copied, and the dispatch holds each stored
// record until the reply has been marshalled, so the history may drop it
// meanwhile. A caller in this process (a call on the servant itself, or
// through a reference that the ORB hands to it in this process) gets a copy
// of its own, which it may change and keep. GetRecordAverage always answers
// with a new record.
//
// What an insert takes. InsertRecord over the wire takes over its `in`
// argument's arrays: the argument's L and F each give up their buffer of
// arrays, with every array in it, to the stored record (no value is
// copied) and are left empty; only the two time stamps are copied (a
// sequence that does not own its buffer would be copied instead). That
// argument is the value the ORB unmarshalled for this one call, which no
// one else sees and which the ORB destroys after it. A caller in this
// process keeps its record: the store takes a deep copy, so the caller may
// change, reuse or free it as soon as the call returns. Which calls count
// as over the wire is marked per thread for the whole dispatch of a
// request (_dispatch): a call through a reference in this process is
// dispatched as its own and marked local; a direct call on the servant is
// not marked, and is therefore taken as local unless it is made from
// inside an operation dispatched for another process, on that thread,
// which no operation does.
#pragma once

#include "VQDynQ.h"

#include <QELM.hh>

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

class QELM_Tallyhouse_i : public POA_QELM::Tallyhouse
{
public:
  using DBKIDEnum = QELM::Tallyhouse::DBKIDEnum;

  // A stored record is never changed once stored; readers share it and copy
  // it outside the history's mutex.
  using StoredRecord = std::shared_ptr<const QELM::DBKRecord>;
  using History = VQDynQ<StoredRecord>;

  // Number of record kinds (ids 0 to kIdCount - 1).
  static constexpr int kIdCount = 17;

  // Trim and max size of the history of a kind; false for an unknown id.
  static bool HistorySizes(int id, std::size_t& trim_size, std::size_t& max_size);

  explicit QELM_Tallyhouse_i(CORBA::ORB_ptr orb);
  ~QELM_Tallyhouse_i() override;

  QELM_Tallyhouse_i(const QELM_Tallyhouse_i&) = delete;
  QELM_Tallyhouse_i& operator=(const QELM_Tallyhouse_i&) = delete;

  CORBA::Long Initialize(QELM::Management_ptr man_ref) override;
  void UpdateSimulationParameters(const QELM::SimulationParameters& sim_param) override;
  QELM::SimulationParameters GetSimulationParameters() override;
  void Shutdown() override;
  void Flush() override;
  CORBA::Long GetTableMaxSize(DBKIDEnum lshid) override;
  void SetTableMaxSize(DBKIDEnum lshid, CORBA::Long max_size) override;
  CORBA::Long GetRecordCount(DBKIDEnum lshid) override;
  QELM::HRTime GetLatestInsertTime(DBKIDEnum lshid) override;
  QELM::DBKRecord* GetLatestRecord(DBKIDEnum lshid) override;
  QELM::DBKRecord* GetRecord(DBKIDEnum lshid, CORBA::Float quasi_timestamp) override;
  void InsertRecord(const QELM::DBKRecord& L, DBKIDEnum lshid) override;
  QELM::DBKRecord* GetRecordAverage(DBKIDEnum lshid, CORBA::Long numpast) override;
  QELM::LSHHistory* FetchLSHH(DBKIDEnum lshid, CORBA::Long numpast) override;

  // Marks the calls that arrive over the wire (a request with a GIOP
  // handle): their arguments were unmarshalled into values of the ORB's
  // call and are dropped after it, and the records their replies borrow are
  // held until the reply is marshalled, when this returns.
  CORBA::Boolean _dispatch(omniCallHandle& handle) override;

  // The Management reference given by Initialize (nil before); a new
  // reference owned by the caller.
  QELM::Management_ptr GetManagement();

private:
  // Refuses an id that has no history (BAD_PARAM).
  static void CheckId(DBKIDEnum lshid);

  QELM::SimulationParameters m_sim_params;
  std::map<DBKIDEnum, History> m_data_hist;
  std::map<DBKIDEnum, std::mutex> m_hist_mutex;
  CORBA::ORB_var m_orb;
  QELM::Management_var m_management;

  // Guards m_sim_params.
  std::mutex m_param_mutex;
  // Guards m_management and m_shut_down.
  std::mutex m_man_mutex;
  bool m_shut_down = false;
  // Keeps the clock correction's connect (Initialize) and disconnect
  // (Shutdown) from running at the same time.
  std::mutex m_clock_mutex;
};
